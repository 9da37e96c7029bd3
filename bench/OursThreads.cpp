/*
 * Reads the worker pool's actual concurrency and, independently, the environment's request, where
 * text without a leading number parses to 0.
 */
#include "bench/OursThreads.h"

#include "platform/foundation/WorkerPool.h"

#include <cstdlib>

namespace qv::bench {

int oursThreads() { return int(qv::WorkerPool::shared().concurrency()); }

int requestedThreads()
{
    const char* value = std::getenv("QV_THREADS");
    const int n = value ? std::atoi(value) : 0;
    return n > 0 ? n : 0;
}

} // namespace qv::bench
