// A stand-in for a substrate library: its load-time constructor appends the file name it was loaded from to
// QV_TEST_TWEAK_LOADS, so a test can see which copies ran and in which order.
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

__attribute__((constructor)) void recordLoad()
{
    Dl_info info {};
    std::string name = "?";
    if (::dladdr(reinterpret_cast<void*>(&recordLoad), &info) && info.dli_fname) {
        name = info.dli_fname;
        name = name.substr(name.rfind('/') + 1);
    }
    const char* previous = std::getenv("QV_TEST_TWEAK_LOADS");
    std::string loads = previous && *previous ? std::string(previous) + "," + name : name;
    ::setenv("QV_TEST_TWEAK_LOADS", loads.c_str(), 1);
}

} // namespace
