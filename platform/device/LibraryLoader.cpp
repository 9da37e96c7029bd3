/*
 * Resolves a device path to its real file, checks where that file lies, and only then hands it to
 * the dynamic loader.
 */
#include "platform/device/LibraryLoader.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/NSString.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <vector>

namespace qv {

namespace {

// realpath fails for a file that does not exist, so a missing file and a dangling link both give
// nullopt.
std::optional<std::string> canonical(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return std::nullopt;
    return std::string(resolved);
}

// Symbolic links may point anywhere; only a library whose real file lies under the device root may load.
bool liesUnderRoot(const std::string& realFile)
{
    const std::string root = DevicePaths::root();
    if (root.empty())
        return true;
    const auto realRoot = canonical(root);
    // The added slash keeps a sibling out: with root /data/dev, /data/dev2/a.so does not match.
    return realRoot && (realFile == *realRoot || hasPrefix(realFile, *realRoot + "/"));
}

// Guards g_handles against loads from several threads.
std::mutex g_loadMutex;
// Handles are kept so the libraries are never unloaded.
std::vector<void*> g_handles;

} // namespace

bool LibraryLoader::load(const std::string& devicePath, std::string& error)
{
    const auto real = DevicePaths::resolve(devicePath);
    const auto file = real ? canonical(*real) : std::nullopt;
    if (!file) {
        error = "the library is missing";
        return false;
    }
    if (!liesUnderRoot(*file)) {
        error = "the library lies outside the device root";
        return false;
    }
    std::lock_guard lock(g_loadMutex);
    // Drops any older message, so the one read after a failed dlopen belongs to that call.
    dlerror();
    if (void* handle = ::dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL)) {
        g_handles.push_back(handle);
        return true;
    }
    const char* message = dlerror();
    error = message ? message : "the library does not load";
    return false;
}

} // namespace qv
