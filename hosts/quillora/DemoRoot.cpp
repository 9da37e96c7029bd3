#include "hosts/quillora/DemoRoot.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PreferencesWriter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/services/InstalledApps.h"
#include "platform/services/PhotoLibrary.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace qv {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLibraryFolder = "/Library/MobileSubstrate/DynamicLibraries";
constexpr const char* kPreferencesPath = "/User/Library/Preferences/com.ovantrex.Quillora8Prefs.plist";
constexpr const char* kPrefsBundleFolder = "/Library/PreferenceBundles/Quillora8Prefs.bundle";
constexpr const char* kPackageStatusPath = "/var/lib/dpkg/status";
constexpr const char* kPackageName = "com.ovantrex.Quillora8";

struct DemoPhoto {
    const char* file;
    // The EXIF orientation the photo is stored with; 1 stores it as it is.
    int exifOrientation;
};

constexpr DemoPhoto kDemoPhotos[] = {
    { "rocket.jpg", 1 },
    { "astronaut.png", 8 },
    { "chelsea.png", 1 },
    { "coffee.png", 6 },
};

// The stored pixels of an upright picture that, read with `exif`, show it upright again.
CGImageRef storeTurned(const CGImage& upright, int exif)
{
    const size_t w = upright.width();
    const size_t h = upright.height();
    auto source = upright.premultipliedBGRA();
    if (!source)
        return nullptr;
    const bool quarter = exif == 6 || exif == 8;
    const size_t sw = quarter ? h : w;
    const size_t sh = quarter ? w : h;
    std::vector<uint8_t> out(sw * sh * 4);
    for (size_t y = 0; y < sh; ++y) {
        for (size_t x = 0; x < sw; ++x) {
            size_t dx = x, dy = y;
            if (exif == 6) { // stored row 0 is the right edge, stored column 0 the top
                dx = w - 1 - y;
                dy = x;
            } else if (exif == 8) { // stored row 0 is the left edge, stored column 0 the bottom
                dx = y;
                dy = h - 1 - x;
            } else if (exif == 3) {
                dx = w - 1 - x;
                dy = h - 1 - y;
            }
            std::copy_n(source->data() + (dy * w + dx) * 4, 4, out.data() + (y * sw + x) * 4);
        }
    }
    return CGImage::createWithPixels(sw, sh, PixelFormat::BGRA, sw * 4, std::move(out));
}

// A file of the host machine (the build's staged files, the demo photographs).
std::optional<std::vector<uint8_t>> readHostFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

std::optional<std::vector<uint8_t>> demoPhotoBytes(const std::string& folder, const DemoPhoto& photo)
{
    auto bytes = readHostFile(fs::path(folder) / photo.file);
    if (!bytes)
        return std::nullopt;
    if (photo.exifOrientation == 1)
        return bytes;
    auto decoded = decodeImage(*bytes);
    if (!decoded || !decoded->image)
        return std::nullopt;
    auto turned = storeTurned(*decoded->image, photo.exifOrientation);
    return turned ? encodeJPEG(*turned, 92, photo.exifOrientation) : std::nullopt;
}

// Every installed file goes in as a new file renamed over the old one, and only when its bytes changed: a host
// that runs meanwhile keeps the files it mapped (the library, fonts, images) whole, and one that starts on an
// installed root rewrites nothing.
bool installBytes(const std::string& devicePath, const std::vector<uint8_t>& bytes, std::string& error)
{
    if (const auto existing = readFile(devicePath); existing && *existing == bytes)
        return true;
    if (writeFileAtomically(devicePath, bytes))
        return true;
    error = "cannot write " + devicePath;
    return false;
}

bool installFile(const fs::path& source, const std::string& devicePath, std::string& error)
{
    const auto bytes = readHostFile(source);
    if (!bytes) {
        error = "cannot read " + source.string();
        return false;
    }
    return installBytes(devicePath, *bytes, error);
}

bool installPropertyList(const Value& value, const std::string& devicePath, std::string& error)
{
    const auto bytes = dataFromPropertyList(value, PropertyListFormat::Xml);
    if (!bytes) {
        error = "cannot write " + devicePath;
        return false;
    }
    return installBytes(devicePath, *bytes, error);
}

// The staged files, over what the root has. A developer profile that is already there is kept: it may be one
// that a refresh downloaded, newer than the one the build carries.
bool copyTree(const fs::path& from, std::string& error)
{
    std::error_code ec;
    const fs::path profile = fs::path(kPrefsBundleFolder).relative_path() / "oVTProfile";
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), from, ec);
        if (ec)
            break;
        const std::string target = "/" + relative.generic_string();
        if (it->is_directory(ec)) {
            if (!createDirectory(target, true)) {
                error = "cannot make " + target;
                return false;
            }
            continue;
        }
        const bool inProfile
            = std::mismatch(profile.begin(), profile.end(), relative.begin(), relative.end()).first == profile.end();
        if (inProfile && fileExists(target))
            continue;
        if (!installFile(it->path(), target, error))
            return false;
    }
    if (ec)
        error = "cannot copy " + from.string() + ": " + ec.message();
    return !ec;
}

// The settings bundle as the device has it: the built library under the executable name its Info.plist gives,
// beside the bundle's images and profile.
bool stagePreferenceBundle(std::string& error)
{
    if (!createDirectory(kPrefsBundleFolder, true)) {
        error = "cannot make the settings bundle's folder";
        return false;
    }
    if (!installFile(QV_PREFS_BUNDLE_FILE, std::string(kPrefsBundleFolder) + "/Quillora8Prefs", error))
        return false;
    Value info = Value::dictionary();
    info.set("CFBundleIdentifier", "com.ovantrex.Quillora8Prefs");
    info.set("CFBundleExecutable", "Quillora8Prefs");
    info.set("CFBundleDisplayName", "Quillora8");
    info.set("CFBundleName", "Quillora8Prefs");
    info.set("NSPrincipalClass", "Quillora8PrefsListController");
    return installPropertyList(info, std::string(kPrefsBundleFolder) + "/Info.plist", error);
}

// The package database records the package with its version; other packages' entries are kept.
bool recordPackage(std::string& error)
{
    std::string database;
    const std::string existing = readTextFile(kPackageStatusPath).value_or(std::string());
    size_t start = 0;
    while (start < existing.size()) {
        size_t end = existing.find("\n\n", start);
        std::string stanza = existing.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? existing.size() : end + 2;
        while (!stanza.empty() && stanza.front() == '\n')
            stanza.erase(0, 1);
        if (!stanza.empty() && !stanza.starts_with(std::string("Package: ") + kPackageName + "\n"))
            database += stanza + "\n\n";
    }
    database += std::string("Package: ") + kPackageName
        + "\nStatus: install ok installed\nPriority: optional\nSection: Tweaks\nMaintainer: oVantrex\n"
          "Architecture: iphoneos-arm\nVersion: " QV_PACKAGE_VERSION "\n"
          "Description: A photo editor inside the stock Photos app, with its settings pane\n\n";
    if (!createDirectory("/var/lib/dpkg", true)) {
        error = "cannot make the package database's folder";
        return false;
    }
    return installBytes(kPackageStatusPath, std::vector<uint8_t>(database.begin(), database.end()), error);
}

Value defaultPreferences()
{
    Value preferences = Value::dictionary();
    for (const char* key : { "Enabled", "FILTER", "ADJUSTMENT", "EFFECT", "BLUR", "ROTATE", "CLIPPING", "RESIZE",
             "CURVE", "STICKER", "EMOTICON", "TEXT", "BEMO", "SPLASH", "DRAW" })
        preferences.set(key, Value(true));
    return preferences;
}

} // namespace

bool isDeviceRootInstalled(const std::string& root)
{
    std::error_code ec;
    return fs::exists(fs::path(root) / "Library/MobileSubstrate/DynamicLibraries/Quillora8.dylib", ec)
        && fs::exists(fs::path(root) / "Library/MobileSubstrate/DynamicLibraries/Quillora8.plist", ec);
}

bool installDeviceRoot(const std::string& root, std::string& error)
{
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) {
        error = "cannot make " + root + ": " + ec.message();
        return false;
    }
    DevicePaths::setRoot(root);
    if (!copyTree(QV_DEVICE_FILES_DIR, error))
        return false;

    if (!createDirectory(kLibraryFolder, true)) {
        error = "cannot make the loader folder";
        return false;
    }
    // Our build is an ELF library; the loader takes it under the device's name.
    if (!installFile(QV_LIBRARY_FILE, std::string(kLibraryFolder) + "/Quillora8.dylib", error))
        return false;
    if (!stagePreferenceBundle(error) || !recordPackage(error))
        return false;

    Value filter = Value::dictionary();
    Value bundles = Value::array();
    bundles.append(Value(std::string("com.apple.mobileslideshow")));
    Value classes = Value::array();
    classes.append(Value(std::string("UIActivityViewController")));
    filter.set("Bundles", std::move(bundles));
    filter.set("Classes", std::move(classes));
    Value plist = Value::dictionary();
    plist.set("Filter", std::move(filter));
    if (!installPropertyList(plist, std::string(kLibraryFolder) + "/Quillora8.plist", error))
        return false;

    // A person's preferences are kept; only a device without any gets the first-use ones.
    const auto preferences = PreferencesWriter::update(kPreferencesPath, [](Value& dictionary) {
        if (dictionary.count() > 0)
            return false;
        dictionary = defaultPreferences();
        return true;
    });
    if (preferences == PreferencesWriter::Result::Failed) {
        error = "cannot write the preferences";
        return false;
    }
    // The registry belongs to every app of the device: one that cannot be read is left as it is, and the hosts run
    // without the demo apps.
    if (!InstalledApps::seedDemoRegistry())
        std::fprintf(
            stderr, "quillora: the demo apps are not registered: the app registry cannot be read or written\n");

    PhotoLibraryStatus status = PhotoLibraryStatus::Ok;
    auto library = PhotoLibrary::open(&status);
    if (!library) {
        error = std::string("cannot open the photo library: ") + describe(status);
        return false;
    }
    if (library->assets().empty()) {
        size_t added = 0;
        for (const auto& photo : kDemoPhotos) {
            auto bytes = demoPhotoBytes(QV_DEMO_PHOTOS_DIR, photo);
            if (bytes && library->addImageData(*bytes))
                ++added;
        }
        if (added == 0)
            std::fprintf(stderr,
                "quillora: no demo photos in %s (scripts/setup installs python3-skimage); the library stays empty\n",
                QV_DEMO_PHOTOS_DIR);
    }
    return true;
}

} // namespace qv
