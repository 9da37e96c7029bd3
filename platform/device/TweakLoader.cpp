/*
 * Goes through the plists of a folder, decides by each filter whether the host wants the library
 * beside it, loads those that are wanted and reports on each plist. filterSelects() answers false
 * both for a filter that does not match and for a broken one; only the error text tells them
 * apart, and loadLibraries() turns it into the status. A failure is recorded and the loop goes on,
 * so one bad entry does not stop the rest.
 */
#include "platform/device/TweakLoader.h"

#include "platform/device/LibraryLoader.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runtime/ObjCRuntime.h"

#include <algorithm>

namespace qv {

namespace {

// `present` separates a value that is not an array from an empty array, which counts as a list
// that matches nothing. Items that are not strings are dropped.
std::vector<std::string> stringList(const Value& value, bool& present)
{
    std::vector<std::string> out;
    const auto* array = value.asArray();
    present = array != nullptr;
    if (array) {
        for (const auto& item : *array) {
            if (const auto* text = item.stringPointer())
                out.push_back(*text);
        }
    }
    return out;
}

// An empty host name matches nothing, even when the list holds an empty string.
bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return !item.empty() && std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

bool TweakLoader::filterSelects(const Value& plist, const Host& host, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    const Value& filter = plist["Filter"];
    if (!filter.isDictionary())
        return fail("no filter");
    // Without a Mode string, "Any" applies. The comparison is exact, so "any" is refused.
    const std::string mode = filter["Mode"].asString().value_or("Any");
    if (mode != "Any" && mode != "All")
        return fail("unknown filter mode");

    // Holds one answer per present list, so an absent list neither helps nor blocks. A matching
    // Bundles with a failing Executables gives { true, false }: selected under "Any", not under
    // "All".
    std::vector<bool> matches;
    bool present = false;
    const auto bundles = stringList(filter["Bundles"], present);
    if (present)
        matches.push_back(contains(bundles, host.bundleIdentifier));
    const auto executables = stringList(filter["Executables"], present);
    if (present)
        matches.push_back(contains(executables, host.executableName));
    const auto classes = stringList(filter["Classes"], present);
    if (present) {
        // One registered class is enough for this list, even in "All" mode, which joins lists and
        // not their items.
        matches.push_back(std::any_of(
            classes.begin(), classes.end(), [](const std::string& name) { return objc_getClass(name) != nullptr; }));
    }
    // all_of is true for an empty range, so without this check "All" would select every host.
    if (matches.empty())
        return fail("the filter names nothing");
    // An empty error after a false answer is how the caller recognises a plain mismatch.
    if (error)
        error->clear();
    if (mode == "All")
        return std::all_of(matches.begin(), matches.end(), [](bool match) { return match; });
    return std::any_of(matches.begin(), matches.end(), [](bool match) { return match; });
}

std::vector<TweakLoader::Report> TweakLoader::loadLibraries(const Host& host, const std::string& folder)
{
    std::vector<Report> reports;
    for (const auto& entry : contentsOfDirectory(folder)) {
        if (!hasSuffix(entry, ".plist"))
            continue;
        Report report;
        report.name = stringByDeletingPathExtension(entry);
        const std::string base = stringByAppendingPathComponent(folder, report.name);
        // The .so is taken only when it exists and the .dylib does not. With neither, the report
        // names the .dylib.
        report.libraryPath = fileExists(base + ".dylib") || !fileExists(base + ".so") ? base + ".dylib" : base + ".so";

        const auto plist = propertyListWithContentsOfFile(stringByAppendingPathComponent(folder, entry));
        if (!plist || !plist->isDictionary()) {
            report.status = Status::Failed;
            report.error = "the filter plist cannot be read";
            reports.push_back(std::move(report));
            continue;
        }
        std::string why;
        if (!filterSelects(*plist, host, &why)) {
            report.status = why.empty() ? Status::NotSelected : Status::Failed;
            report.error = why;
            reports.push_back(std::move(report));
            continue;
        }
        report.status = LibraryLoader::load(report.libraryPath, report.error) ? Status::Loaded : Status::Failed;
        if (report.status == Status::Failed)
            NSLog("Tweak loader: %s not loaded: %s", report.name.c_str(), report.error.c_str());
        reports.push_back(std::move(report));
    }
    return reports;
}

} // namespace qv
