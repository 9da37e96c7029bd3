/*
 * Registers and unregisters font files given by device path, leaving the real work to the shared
 * font registry. Each single-file call goes through one wrapper that checks the scope, resolves
 * the device path to a real one and settles the error text. The plural calls loop over the single
 * ones, so a batch is not atomic: files that succeeded stay registered when a later one fails.
 */
#include "platform/graphics/text/CTFontManager.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/graphics/text/FontRegistry.h"

namespace {

// `operation` runs only once the scope and the path have passed, and the message pointer it gets
// is never null. `error` may be null and is left untouched on success.
template<class Operation>
bool withResolvedPath(const std::string& path, CTFontManagerScope scope, std::string* error, Operation operation)
{
    if (scope != CTFontManagerScope::Process) {
        if (error)
            *error = "Only the process scope is supported";
        return false;
    }
    auto resolved = DevicePaths::resolve(path);
    if (!resolved) {
        if (error)
            *error = "Not a usable font path: " + path;
        return false;
    }
    std::string message;
    bool ok = operation(*resolved, &message);
    if (!ok && error)
        *error = message.empty() ? "The font file could not be used: " + path : message;
    return ok;
}

// An empty list gives true. Descriptions are appended, so whatever `errors` held before the call
// stays in front of them.
template<class Single>
bool forEachPath(const std::vector<std::string>& paths, std::vector<std::string>* errors, Single single)
{
    bool all = true;
    for (const auto& path : paths) {
        std::string error;
        if (!single(path, &error)) {
            all = false;
            if (errors)
                errors->push_back(error);
        }
    }
    return all;
}

} // namespace

bool CTFontManagerRegisterFontsForURL(const std::string& path, CTFontManagerScope scope, std::string* error)
{
    return withResolvedPath(path, scope, error, [&](const std::string& file, std::string* message) {
        bool ok = qv::FontRegistry::shared().registerFontFile(file, message);
        // The registry speaks in real paths; the caller knows the device path.
        if (!ok && message && !message->empty()) {
            // The registry builds its messages from the very string passed to it, so this search
            // can find it. A message that names no path, such as the one for a taken font name,
            // passes unchanged.
            if (auto at = message->find(file); at != std::string::npos)
                message->replace(at, file.size(), path);
        }
        return ok;
    });
}

bool CTFontManagerUnregisterFontsForURL(const std::string& path, CTFontManagerScope scope, std::string* error)
{
    return withResolvedPath(path, scope, error, [&](const std::string& file, std::string* message) {
        bool ok = qv::FontRegistry::shared().unregisterFontFile(file, message);
        if (!ok && message && !message->empty()) {
            if (auto at = message->find(file); at != std::string::npos)
                message->replace(at, file.size(), path);
        }
        return ok;
    });
}

bool CTFontManagerRegisterFontsForURLs(
    const std::vector<std::string>& paths, CTFontManagerScope scope, std::vector<std::string>* errors)
{
    return forEachPath(paths, errors, [scope](const std::string& path, std::string* error) {
        return CTFontManagerRegisterFontsForURL(path, scope, error);
    });
}

bool CTFontManagerUnregisterFontsForURLs(
    const std::vector<std::string>& paths, CTFontManagerScope scope, std::vector<std::string>* errors)
{
    return forEachPath(paths, errors, [scope](const std::string& path, std::string* error) {
        return CTFontManagerUnregisterFontsForURL(path, scope, error);
    });
}
