#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace qv {

// Loads the libraries of the substrate folder into a host, as the device's loader did: every "<name>.plist" of
// the folder, in name order, whose filter selects the host makes "<name>.dylib" load (our builds are ELF files,
// so "<name>.so" is taken when there is no .dylib). Libraries stay loaded for the life of the process.
class TweakLoader {
public:
    static constexpr std::string_view kFolder = "/Library/MobileSubstrate/DynamicLibraries";

    struct Host {
        std::string bundleIdentifier;
        std::string executableName;
    };

    enum class Status { Loaded, NotSelected, Failed };
    struct Report {
        std::string name;
        // Device path of the library that was (or would have been) loaded.
        std::string libraryPath;
        Status status { Status::NotSelected };
        // Why it failed (the loader's message, a bad filter, a missing library).
        std::string error;
    };

    // `folder` is a device path; libraries outside the device root (through links) are refused.
    static std::vector<Report> loadLibraries(const Host& host, const std::string& folder = std::string(kFolder));

    // Filter = { Bundles = (ids); Executables = (names); Classes = (runtime class names); Mode = "Any" | "All" }.
    // "Any" (the default) selects the host when any present list names it; "All" when every present list does.
    // A plist without a filter dictionary, with no usable list, or with an unknown mode selects nothing.
    static bool filterSelects(const Value& plist, const Host& host, std::string* error = nullptr);
};

} // namespace qv
