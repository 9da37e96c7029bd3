#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv {

struct InstalledApp {
    std::string bundleIdentifier;
    std::string name;
    // The process name the app runs under ("Instagram").
    std::string executableName;
    // Lower case, without the colon.
    std::vector<std::string> urlSchemes;
    // Uniform type identifiers of the documents it opens; a type conforming to one of them is accepted too.
    std::vector<std::string> documentTypes;
    // Its running process, 0 when it is not running.
    int64_t processIdentifier { 0 };
    // How often a force-quit was asked for it.
    int64_t forceQuitCount { 0 };
    // The URLs it was asked to open, oldest first, at most InstalledApps::kMaxOpenedURLs.
    std::vector<std::string> openedURLs;

    // "/var/mobile/Applications/<bundle id>/Documents/Inbox"
    std::string inboxPath() const;
    bool acceptsDocumentType(const std::string& uti) const;
};

enum class ForceQuitResult { NotInstalled, NotRunning, Terminated, Failed };

// The device's installed apps, kept in a property list under the device root so every process sees the same
// registry. Changes read, modify and write the whole file under a lock file, atomically; a registry that exists
// but cannot be read is never overwritten. Apps are kept in registration order.
class InstalledApps {
public:
    static constexpr std::string_view kRegistryPath = "/var/mobile/Library/MobileInstallation/InstalledApps.plist";
    static constexpr size_t kMaxOpenedURLs = 20;
    static constexpr size_t kMaxFileNameBytes = 200;

    static std::vector<InstalledApp> apps();
    static std::optional<InstalledApp> app(const std::string& bundleIdentifier);
    // Adds or replaces the app and makes its inbox. False for an invalid bundle identifier or URL scheme, or when
    // the registry cannot be written.
    static bool registerApp(InstalledApp app);
    static bool unregisterApp(const std::string& bundleIdentifier);

    // Letters, digits, '.' and '-', no empty part, at most 155 bytes.
    static bool isValidBundleIdentifier(const std::string& identifier);
    // The lower-cased scheme of a URL ("instagram://x" gives "instagram"); nothing when the text has none.
    static std::optional<std::string> urlScheme(const std::string& url);

    static std::optional<InstalledApp> appForURL(const std::string& url);
    static bool canOpenURL(const std::string& url);
    // Records the URL with the app that takes it; false when no app does.
    static bool openURL(const std::string& url);
    // Plugs canOpenURL/openURL into UIApplication.
    static void installURLHandler();

    static std::vector<InstalledApp> appsForDocumentType(const std::string& uti);
    // Copies a file (a device path) into the app's inbox under its own name, made unique with "-1", "-2", ...
    // before the extension. Answers the device path of the copy.
    static std::optional<std::string> deliverDocument(
        const std::string& bundleIdentifier, const std::string& devicePath);
    static std::optional<std::string> deliverDocumentData(
        const std::string& bundleIdentifier, const std::string& fileName, std::span<const uint8_t> bytes);

    // The launcher records the app's process here (0 when it ends).
    static bool setRunningProcess(const std::string& bundleIdentifier, int64_t processIdentifier);
    // Ends every running app whose executable (or bundle identifier) is `name`, with SIGKILL, and records the
    // request. The process is signalled only when it still carries that executable's name, so a recycled process
    // id never takes down another program; this process never signals itself.
    static ForceQuitResult forceQuit(const std::string& name);

    // Registers the demo apps that are missing or declared otherwise: Instagram (scheme "instagram", document type
    // "com.instagram.exclusivegram"), a photo viewer taking JPEG and PNG, and a reader taking text and PDF. Writes
    // the registry only when that changes it; false when it cannot be read (it is left as it is) or written.
    static bool seedDemoRegistry();
};

} // namespace qv
