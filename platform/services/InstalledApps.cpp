/*
 * Keeps the list of installed apps in one property list on the device and answers questions from
 * it: which app takes a URL or a document type, where its inbox is, which process it runs in. A
 * change takes the lock file, reads the whole list, edits it in memory and writes it back, mostly
 * through updateRegistry(), which leaves the decision to write to a lambda. Plain queries read the
 * file afresh without the lock, so their answer can be outdated by the time a change runs; changes
 * therefore look the app up again under the lock. Bundle identifiers are checked on registration
 * and again on reading because they become folder names.
 */
#include "platform/services/InstalledApps.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/UTType.h"
#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace qv {

namespace {

constexpr size_t kMaxBundleIdentifierBytes = 155;
// Attempt 0 uses the plain name, so the highest suffix tried is "-9999", which adds five bytes to
// the longest accepted file name.
constexpr int kMaxUniqueNameAttempts = 10000;
// Linux keeps this many bytes of a process name.
constexpr size_t kProcessNameBytes = 15;

// The lambda takes unsigned char because std::tolower is undefined for negative char values, which
// bytes above 0x7F would be where char is signed.
std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Lenient on purpose of reading: a value that is no array gives an empty list, and items that are
// not strings are skipped.
std::vector<std::string> strings(const Value& value)
{
    std::vector<std::string> out;
    if (const auto* array = value.asArray()) {
        for (const auto& item : *array) {
            if (const auto* text = item.stringPointer())
                out.push_back(*text);
        }
    }
    return out;
}

Value stringArray(const std::vector<std::string>& items)
{
    Value array = Value::array();
    for (const auto& item : items)
        array.append(Value(item));
    return array;
}

// Only the bundle identifier is mandatory. The fallbacks build on each other, so their order
// matters: a missing name becomes the identifier, and a missing executable becomes that name. An
// entry refused here is left out of the list, and since writes store the parsed list, it is gone
// from the file after the next change.
std::optional<InstalledApp> appFromValue(const Value& entry)
{
    InstalledApp app;
    app.bundleIdentifier = entry["BundleIdentifier"].asString().value_or("");
    if (!InstalledApps::isValidBundleIdentifier(app.bundleIdentifier))
        return std::nullopt;
    app.name = entry["Name"].asString().value_or(app.bundleIdentifier);
    app.executableName = entry["Executable"].asString().value_or(app.name);
    app.urlSchemes = strings(entry["URLSchemes"]);
    app.documentTypes = strings(entry["DocumentTypes"]);
    app.processIdentifier = entry["ProcessIdentifier"].asInteger().value_or(0);
    app.forceQuitCount = entry["ForceQuitCount"].asInteger().value_or(0);
    app.openedURLs = strings(entry["OpenedURLs"]);
    return app;
}

// The keys must match those in appFromValue(); a field added to only one of the two is lost on the
// next read-modify-write.
Value valueFromApp(const InstalledApp& app)
{
    Value entry = Value::dictionary();
    entry.set("BundleIdentifier", Value(app.bundleIdentifier));
    entry.set("Name", Value(app.name));
    entry.set("Executable", Value(app.executableName));
    entry.set("URLSchemes", stringArray(app.urlSchemes));
    entry.set("DocumentTypes", stringArray(app.documentTypes));
    entry.set("ProcessIdentifier", Value(app.processIdentifier));
    entry.set("ForceQuitCount", Value(app.forceQuitCount));
    entry.set("OpenedURLs", stringArray(app.openedURLs));
    return entry;
}

// Nothing when the registry exists but cannot be read: callers must not write over it.
std::optional<std::vector<InstalledApp>> readRegistry()
{
    // A missing file is an empty registry, which lets the first registration create it. That
    // differs from an unreadable one, which gives nothing.
    const std::string path(InstalledApps::kRegistryPath);
    if (!fileExists(path))
        return std::vector<InstalledApp> {};
    const auto root = dictionaryWithContentsOfFile(path);
    if (!root) {
        NSLog("Installed apps: the registry cannot be read; leaving it as it is");
        return std::nullopt;
    }
    std::vector<InstalledApp> apps;
    if (const auto* entries = (*root)["Apps"].asArray()) {
        for (const auto& entry : *entries) {
            if (auto app = appFromValue(entry))
                apps.push_back(std::move(*app));
        }
    }
    return apps;
}

bool writeRegistry(const std::vector<InstalledApp>& apps)
{
    Value entries = Value::array();
    for (const auto& app : apps)
        entries.append(valueFromApp(app));
    Value root = Value::dictionary();
    root.set("Apps", std::move(entries));
    return writeToFile(root, std::string(InstalledApps::kRegistryPath));
}

// An exclusive lock on a file beside the registry, held by every read-modify-write of any process.
class RegistryLock {
public:
    // Any failing step leaves m_fd empty, which held() reports, so callers must check it before
    // they touch the registry. flock() waits for as long as another holder has the lock.
    // O_NOFOLLOW refuses a symbolic link in place of the lock file, and O_CLOEXEC keeps a program
    // started meanwhile from inheriting the descriptor and with it the lock.
    RegistryLock()
    {
        const std::string registry(InstalledApps::kRegistryPath);
        const std::string folderPath = stringByDeletingLastPathComponent(registry);
        if (!createDirectory(folderPath, true))
            return;
        const auto folder = openDeviceFolder(folderPath);
        if (!folder)
            return;
        m_fd = UniqueFd(::openat(
            *folder, (lastPathComponent(registry) + ".lock").c_str(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (m_fd && ::flock(*m_fd, LOCK_EX) != 0)
            m_fd.reset();
    }
    bool held() const { return bool(m_fd); }

private:
    // The lock belongs to this open descriptor and lasts as long as it does.
    UniqueFd m_fd;
};

// `change` edits the apps and answers whether to write them back.
template<class Change> bool updateRegistry(Change change)
{
    RegistryLock lock;
    if (!lock.held())
        return false;
    auto apps = readRegistry();
    if (!apps || !change(*apps))
        return false;
    return writeRegistry(*apps);
}

// The first character must be a letter, so "a1+b" passes and "1ab" does not. Testing for empty
// first keeps scheme[0] meaningful.
bool isValidScheme(const std::string& scheme)
{
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0])))
        return false;
    return std::all_of(scheme.begin(), scheme.end(),
        [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

bool isValidTypeIdentifier(const std::string& uti)
{
    return !uti.empty() && uti.size() <= 255
        && std::all_of(uti.begin(), uti.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
}

// Reads the name the kernel reports for the process, without its line end. Nothing comes back when
// the process has ended, as its /proc entry is then gone.
std::optional<std::string> processName(int64_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!file || !std::getline(file, name))
        return std::nullopt;
    return name;
}

// A plain file name: no folders, no dot entries, no control bytes, bounded.
std::optional<std::string> safeFileName(const std::string& name)
{
    // Folders in front are cut off rather than refused, so "a/b.txt" gives "b.txt". The checks
    // then apply to what remains, including a slash that might be left over.
    const std::string last = lastPathComponent(name);
    if (last.empty() || last == "." || last == ".." || last.size() > InstalledApps::kMaxFileNameBytes
        || last.find('/') != std::string::npos)
        return std::nullopt;
    if (std::any_of(last.begin(), last.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return std::nullopt;
    return last;
}

} // namespace

// Plain concatenation with no check of its own: the result stays a single app's folder only
// because a valid identifier has no slash and no "..".
std::string InstalledApp::inboxPath() const
{
    return "/var/mobile/Applications/" + bundleIdentifier + "/Documents/Inbox";
}

bool InstalledApp::acceptsDocumentType(const std::string& uti) const
{
    // The direction matters: the document's type must conform to the declared one. An app
    // declaring the general type takes the more specific document, not the other way round.
    return std::any_of(documentTypes.begin(), documentTypes.end(),
        [&](const std::string& accepted) { return UTTypeConformsTo(uti, accepted); });
}

bool InstalledApps::isValidBundleIdentifier(const std::string& identifier)
{
    // Refusing a dot at either end and ".." anywhere rules out empty parts: "com.example.reader"
    // passes, "com..reader" and ".reader" do not. It also keeps the identifier from meaning a
    // parent folder in inboxPath().
    if (identifier.empty() || identifier.size() > kMaxBundleIdentifierBytes || identifier.front() == '.'
        || identifier.back() == '.' || identifier.find("..") != std::string::npos)
        return false;
    return std::all_of(
        identifier.begin(), identifier.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
}

std::optional<std::string> InstalledApps::urlScheme(const std::string& url)
{
    // Everything before the first colon is the candidate. For "/a:b" that is "/a", which fails the
    // scheme check, so a path containing a colon is not taken for a URL.
    const auto colon = url.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::string scheme = url.substr(0, colon);
    if (!isValidScheme(scheme))
        return std::nullopt;
    return lowercase(std::move(scheme));
}

// An unreadable registry looks empty here. Code that goes on to write must use readRegistry(),
// which keeps the two apart.
std::vector<InstalledApp> InstalledApps::apps() { return readRegistry().value_or(std::vector<InstalledApp> {}); }

std::optional<InstalledApp> InstalledApps::app(const std::string& bundleIdentifier)
{
    for (auto& app : apps()) {
        if (app.bundleIdentifier == bundleIdentifier)
            return std::move(app);
    }
    return std::nullopt;
}

bool InstalledApps::registerApp(InstalledApp app)
{
    if (!isValidBundleIdentifier(app.bundleIdentifier))
        return false;
    // Schemes are stored in lower case because appForURL() compares them exactly with the
    // lower-cased scheme of the URL.
    for (auto& scheme : app.urlSchemes) {
        if (!isValidScheme(scheme))
            return false;
        scheme = lowercase(scheme);
    }
    if (!std::all_of(app.documentTypes.begin(), app.documentTypes.end(), isValidTypeIdentifier))
        return false;
    if (app.name.empty())
        app.name = app.bundleIdentifier;
    if (app.executableName.empty())
        app.executableName = app.name;
    // The inbox is made before the record is written, so a failure here leaves the registry
    // untouched.
    if (!createDirectory(app.inboxPath(), true))
        return false;
    return updateRegistry([&](std::vector<InstalledApp>& apps) {
        auto existing = std::find_if(apps.begin(), apps.end(),
            [&](const InstalledApp& other) { return other.bundleIdentifier == app.bundleIdentifier; });
        // A replacement keeps its place in the list but takes every field from `app`, including
        // the process, the force-quit count and the opened URLs. seedDemoRegistry() merges field
        // by field instead.
        if (existing != apps.end())
            *existing = app;
        else
            apps.push_back(app);
        return true;
    });
}

bool InstalledApps::unregisterApp(const std::string& bundleIdentifier)
{
    // Removes the record only; the app's folders stay on disk. When nothing matched, the lambda
    // declines and the file is not rewritten.
    return updateRegistry([&](std::vector<InstalledApp>& apps) {
        return std::erase_if(apps, [&](const InstalledApp& app) { return app.bundleIdentifier == bundleIdentifier; })
            > 0;
    });
}

std::optional<InstalledApp> InstalledApps::appForURL(const std::string& url)
{
    const auto scheme = urlScheme(url);
    if (!scheme)
        return std::nullopt;
    // When several apps declare the same scheme, the one registered first gets the URL.
    for (auto& app : apps()) {
        if (std::find(app.urlSchemes.begin(), app.urlSchemes.end(), *scheme) != app.urlSchemes.end())
            return std::move(app);
    }
    return std::nullopt;
}

bool InstalledApps::canOpenURL(const std::string& url) { return appForURL(url).has_value(); }

bool InstalledApps::openURL(const std::string& url)
{
    const auto target = appForURL(url);
    if (!target)
        return false;
    // The target was chosen without the lock, so it is searched for again by identifier; if it was
    // unregistered in between, the URL is recorded nowhere and the answer is false.
    return updateRegistry([&](std::vector<InstalledApp>& apps) {
        for (auto& app : apps) {
            if (app.bundleIdentifier != target->bundleIdentifier)
                continue;
            app.openedURLs.push_back(url);
            // Drops from the front, so the newest remain: with 21 entries and a limit of 20, end
            // minus 20 is the second entry and just the oldest is erased.
            if (app.openedURLs.size() > kMaxOpenedURLs)
                app.openedURLs.erase(app.openedURLs.begin(), app.openedURLs.end() - kMaxOpenedURLs);
            return true;
        }
        return false;
    });
}

void InstalledApps::installURLHandler()
{
    // Does nothing without a shared application, so it has to run once one exists. The `open` flag
    // separates recording a URL from merely asking whether an app takes it.
    if (auto application = UIApplication::sharedApplication())
        application->setURLHandler(
            [](const std::string& url, bool open) { return open ? openURL(url) : canOpenURL(url); });
}

std::vector<InstalledApp> InstalledApps::appsForDocumentType(const std::string& uti)
{
    std::vector<InstalledApp> found;
    for (auto& app : apps()) {
        if (app.acceptsDocumentType(uti))
            found.push_back(std::move(app));
    }
    return found;
}

std::optional<std::string> InstalledApps::deliverDocument(
    const std::string& bundleIdentifier, const std::string& devicePath)
{
    const auto bytes = readFile(devicePath);
    if (!bytes || isDirectory(devicePath))
        return std::nullopt;
    return deliverDocumentData(bundleIdentifier, lastPathComponent(devicePath), *bytes);
}

std::optional<std::string> InstalledApps::deliverDocumentData(
    const std::string& bundleIdentifier, const std::string& fileName, std::span<const uint8_t> bytes)
{
    // The app must be registered and the name usable before anything is written, so a refused
    // delivery leaves no folder or file behind.
    const auto target = app(bundleIdentifier);
    const auto name = safeFileName(fileName);
    if (!target || !name)
        return std::nullopt;
    const std::string inbox = target->inboxPath();
    if (!createDirectory(inbox, true))
        return std::nullopt;
    const auto folder = openDeviceFolder(inbox);
    if (!folder)
        return std::nullopt;
    // Written under a private name first, then linked to the first free name: link() never replaces, so two
    // deliveries of the same name at once both keep their file.
    const std::string staging = ".delivery-" + makeUUIDString();
    if (!writeFileAtomically(inbox + "/" + staging, std::vector<uint8_t>(bytes.begin(), bytes.end())))
        return std::nullopt;
    const std::string stem = stringByDeletingPathExtension(*name);
    const std::string extension = pathExtension(*name);
    std::optional<std::string> delivered;
    // Taking "photo.jpg" as the name, the tries are "photo.jpg", "photo-1.jpg", "photo-2.jpg" and
    // so on. Only EEXIST moves on to the next; another error would repeat for each name, so it
    // ends the loop. The staging name is removed in either case, and a delivered file lives on
    // under its linked name.
    for (int attempt = 0; attempt < kMaxUniqueNameAttempts && !delivered; ++attempt) {
        std::string candidate = attempt == 0 ? *name : stem + "-" + std::to_string(attempt);
        if (attempt > 0 && !extension.empty())
            candidate += "." + extension;
        if (::linkat(*folder, staging.c_str(), *folder, candidate.c_str(), 0) == 0)
            delivered = inbox + "/" + candidate;
        else if (errno != EEXIST)
            break;
    }
    ::unlinkat(*folder, staging.c_str(), 0);
    return delivered;
}

bool InstalledApps::setRunningProcess(const std::string& bundleIdentifier, int64_t processIdentifier)
{
    return updateRegistry([&](std::vector<InstalledApp>& apps) {
        for (auto& app : apps) {
            if (app.bundleIdentifier == bundleIdentifier) {
                // Negative values are stored as 0, meaning not running.
                app.processIdentifier = std::max<int64_t>(processIdentifier, 0);
                return true;
            }
        }
        return false;
    });
}

// Several apps can match, and the answer is the strongest outcome among them: Terminated over
// Failed, Failed over NotRunning. The registry stays locked while signalling, so no launcher can
// record a new process for a matched app between the check and the write.
ForceQuitResult InstalledApps::forceQuit(const std::string& name)
{
    ForceQuitResult result = ForceQuitResult::NotInstalled;
    if (name.empty())
        return result;
    updateRegistry([&](std::vector<InstalledApp>& apps) {
        bool found = false;
        for (auto& app : apps) {
            if (app.executableName != name && app.bundleIdentifier != name)
                continue;
            found = true;
            ++app.forceQuitCount;
            if (result == ForceQuitResult::NotInstalled)
                result = ForceQuitResult::NotRunning;
            // The recorded process is cleared up front, and only a failed signal puts it back. Ids
            // of 1 and below must never reach kill(): 0 and negative values address groups of
            // processes, and 1 is the init process.
            const int64_t pid = std::exchange(app.processIdentifier, 0);
            if (pid <= 1 || pid == ::getpid())
                continue;
            const auto running = processName(pid);
            // The kernel's name is cut to 15 bytes, so the executable is cut likewise:
            // "LongExecutableName" has to be compared as "LongExecutableN", or a long name would
            // never match.
            if (!running || *running != app.executableName.substr(0, kProcessNameBytes))
                continue;
            if (::kill(pid_t(pid), SIGKILL) == 0) {
                result = ForceQuitResult::Terminated;
            } else if (errno != ESRCH) {
                app.processIdentifier = pid;
                if (result != ForceQuitResult::Terminated)
                    result = ForceQuitResult::Failed;
            }
        }
        // A match is written back even when nothing was running, because the request count has
        // changed.
        return found;
    });
    return result;
}

bool InstalledApps::seedDemoRegistry()
{
    InstalledApp instagram;
    instagram.bundleIdentifier = "com.burbn.instagram";
    instagram.name = "Instagram";
    instagram.executableName = "Instagram";
    instagram.urlSchemes = { "instagram" };
    instagram.documentTypes = { "com.instagram.exclusivegram" };
    InstalledApp viewer;
    viewer.bundleIdentifier = "com.example.photoviewer";
    viewer.name = "Viewer";
    viewer.executableName = "Viewer";
    viewer.urlSchemes = { "photoviewer" };
    viewer.documentTypes = { "public.jpeg", "public.png" };
    InstalledApp reader;
    reader.bundleIdentifier = "com.example.reader";
    reader.name = "Reader";
    reader.executableName = "Reader";
    reader.documentTypes = { "public.plain-text", "com.adobe.pdf" };
    const std::vector<InstalledApp> demos = { instagram, viewer, reader };

    // Inboxes are made on each call, also for demos already registered, so a deleted folder comes
    // back.
    for (const auto& demo : demos) {
        if (!createDirectory(demo.inboxPath(), true))
            return false;
    }
    // Takes the lock directly instead of using updateRegistry(), which answers false when there is
    // nothing to write; here an unchanged registry is a success.
    RegistryLock lock;
    if (!lock.held())
        return false;
    auto apps = readRegistry();
    if (!apps)
        return false;
    // What an app declares is brought up to date; what its runs left in the registry (its process, force-quits,
    // opened URLs) is kept. A registry that already says it all is not written at all.
    bool changed = false;
    for (const auto& demo : demos) {
        auto existing = std::find_if(apps->begin(), apps->end(),
            [&](const InstalledApp& app) { return app.bundleIdentifier == demo.bundleIdentifier; });
        if (existing == apps->end()) {
            apps->push_back(demo);
            changed = true;
        } else if (existing->name != demo.name || existing->executableName != demo.executableName
            || existing->urlSchemes != demo.urlSchemes || existing->documentTypes != demo.documentTypes) {
            existing->name = demo.name;
            existing->executableName = demo.executableName;
            existing->urlSchemes = demo.urlSchemes;
            existing->documentTypes = demo.documentTypes;
            changed = true;
        }
    }
    // Without a change the write is skipped and the answer is true; otherwise it is whether the
    // write succeeded.
    return !changed || writeRegistry(*apps);
}

} // namespace qv
