#include "bench/OursThreads.h"

#include "platform/imaging/ImageNode.h"

#include <dlfcn.h>

#include <cstdlib>

namespace qv::bench {

int oursEngineThreads() { return qv::imagingThreadCount(); }

int oursConvolutionThreads()
{
    // Looked up rather than linked: the convolution runs on OpenMP today, and the bench must keep building when
    // it no longer does.
    using MaxThreads = int (*)();
    if (auto maxThreads = reinterpret_cast<MaxThreads>(dlsym(RTLD_DEFAULT, "omp_get_max_threads")))
        return maxThreads();
    return oursEngineThreads();
}

int requestedThreads()
{
    const char* value = std::getenv("QV_THREADS");
    const int n = value ? std::atoi(value) : 0;
    return n > 0 ? n : 0;
}

} // namespace qv::bench
