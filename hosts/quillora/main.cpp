/*
 * Turns a command line into one run against a device root: laying it out, hosting the Photos or
 * Settings app, or working on its photo library, preferences and notifications. The first argument
 * picks the handler, and the remaining ones are gathered into a single Arguments value that the
 * handler receives. Handlers point DevicePaths at the chosen root, directly or through
 * installDeviceRoot, before they touch device files. The handler's result is the exit status: 2
 * for a command line that cannot be used, otherwise the outcome of the work. The shared platform
 * context is stopped once the handler has returned.
 */
#include "hosts/photos/PhotosApp.h"
#include "hosts/quillora/DemoRoot.h"
#include "hosts/settings/SettingsApp.h"
#include "platform/device/PlatformClasses.h"
#include "platform/foundation/DarwinNotifyCenter.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/foundation/PreferencesWriter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/SocketNotifyTransport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A device path, looked up beneath the current root. It has to match the path installDeviceRoot
// seeds, or prefs would read and write a different file from the installed one.
constexpr const char* kPreferencesPath = "/User/Library/Preferences/com.ovantrex.Quillora8Prefs.plist";
constexpr const char* kPreferencesChanged = "com.ovantrex.Quillora8Prefs.preferences-changed";

constexpr const char* kUsage
    = "usage: quillora install [--root DIR]\n"
      "       quillora photos [--root DIR] [--asset ID] [--script FILE] [--screenshots DIR] [--headless]\n"
      "       quillora settings [--root DIR] [--script FILE] [--screenshots DIR] [--headless] [--language en|ar]\n"
      "       quillora library [--root DIR]\n"
      "       quillora library [--root DIR] import FILE...\n"
      "       quillora prefs [--root DIR] get KEY\n"
      "       quillora prefs [--root DIR] set KEY VALUE\n"
      "       quillora notify [--root DIR] post NAME\n"
      "       quillora help\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Asked for, the usage is the answer: on standard output, and a success.
int help()
{
    std::fputs(kUsage, stdout);
    return 0;
}

// A folder of this machine as a person can find it again from anywhere: relative ones are taken from the current
// folder.
std::string machinePath(const std::string& path)
{
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// What parse leaves for the handlers. A non-empty error stops run before any handler sees the
// rest, and an absent asset leaves the choice of photo to the photos command.
struct Arguments {
    // Relative, so without --root the device root is a folder of this name under the current
    // folder.
    std::string root { "device" };
    std::optional<int64_t> asset;
    std::string script;
    std::string screenshots;
    std::string language { "en" };
    bool headless { false };
    // Words that are no known option, in order: the subcommand and its operands. An unknown option
    // lands here too, which is why photos, settings and install refuse a non-empty list.
    std::vector<std::string> rest;
    std::string error;
};

// Starts at 2, past the program name and the command. Options may stand before or after the plain
// words: "prefs --root d get KEY" gives root "d" and rest { "get", "KEY" }.
Arguments parse(int argc, char** argv)
{
    Arguments args;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves the loop's own index forward, so the value is consumed here and not read again as
        // an option. At the end of the line it records an error and answers an empty string.
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) {
                args.error = std::string(name) + " needs a value";
                return {};
            }
            return argv[++i];
        };
        if (arg == "--root") {
            args.root = value("--root");
            // An empty root would put the device's files straight into the machine's own /Library, /User and /var.
            if (args.error.empty() && args.root.empty())
                args.error = "--root needs a folder, not an empty name";
        } else if (arg == "--asset") {
            auto text = value("--asset");
            char* end = nullptr;
            long long id = std::strtoll(text.c_str(), &end, 10);
            // strtoll stops at the first character it cannot use, so "12x" leaves end at 'x' and
            // is refused. Empty text needs its own test: end would then sit on the terminator and
            // the result would pass as 0.
            if (text.empty() || *end)
                args.error = "--asset needs a number";
            else
                args.asset = id;
        } else if (arg == "--script") {
            args.script = value("--script");
        } else if (arg == "--screenshots") {
            args.screenshots = value("--screenshots");
        } else if (arg == "--headless") {
            args.headless = true;
        } else if (arg == "--language") {
            args.language = value("--language");
            // The error test keeps the "needs a value" message when the value was missing.
            if (args.error.empty() && args.language != "en" && args.language != "ar")
                args.error = "--language takes en or ar";
        } else {
            args.rest.push_back(arg);
        }
    }
    return args;
}

// Installing again keeps the preferences and the photos, so the host always runs the library just built.
bool ensureInstalled(const std::string& root)
{
    // Asked before installing, because afterwards the library and its filter are in place and
    // every root would look old.
    const bool fresh = !qv::isDeviceRootInstalled(root);
    std::string error;
    if (!qv::installDeviceRoot(root, error)) {
        std::fprintf(stderr, "quillora: install failed: %s\n", error.c_str());
        return false;
    }
    if (fresh)
        std::fprintf(stderr, "quillora: installed a demo device root in %s\n", machinePath(root).c_str());
    return true;
}

int install(const Arguments& args)
{
    std::string error;
    if (!qv::installDeviceRoot(args.root, error)) {
        std::fprintf(stderr, "quillora: install failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("installed into %s\n", machinePath(args.root).c_str());
    return 0;
}

// Without a display, or when asked, nobody can watch: a built-in script plays and leaves screenshots behind.
bool playsBuiltInScript(const Arguments& args)
{
    // A script file given by the user wins even with --headless. The display is looked for only
    // when --headless was not given.
    return args.script.empty() && (args.headless || !qv::AppLauncher::hasDisplay());
}

qv::AppLauncher::Options launchOptions(const Arguments& args, const std::string& builtInScript)
{
    qv::AppLauncher::Options options;
    options.root = args.root;
    options.scriptFile = args.script;
    options.headless = args.headless;
    // The built-in script forces headless, since it may have been chosen just because there is no
    // display. A user's own script keeps the flag as it was given.
    if (playsBuiltInScript(args)) {
        options.scriptText = builtInScript;
        options.headless = true;
    }
    // Assigned only when given, so the launcher's own default folder stays in force otherwise;
    // photos and settings print whichever one results.
    if (!args.screenshots.empty())
        options.screenshots = args.screenshots;
    return options;
}

// Answers nothing when the library cannot be opened or is empty; the asset then stays absent in
// the options.
std::optional<int64_t> firstPhotoId(const std::string& root)
{
    DevicePaths::setRoot(root);
    auto library = qv::PhotoLibrary::open();
    const auto assets = library ? library->assets() : std::vector<qv::PhotoAsset> {};
    return assets.empty() ? std::nullopt : std::optional<int64_t>(assets.front().id);
}

int photos(const Arguments& args)
{
    // Checked before installing, so a mistyped command line changes nothing on disk.
    if (!args.rest.empty())
        return usage();
    if (!ensureInstalled(args.root))
        return 1;
    qv::PhotosAppOptions options;
    options.launch = launchOptions(args, qv::builtInEditScript());
    options.assetId = args.asset;
    if (playsBuiltInScript(args)) {
        options.reportSavedPhoto = true;
        // The library's first photo, not its newest: that would be the previous run's result, edited again.
        if (!options.assetId)
            options.assetId = firstPhotoId(args.root);
        std::printf("headless: playing the built-in edit; screenshots go to %s\n",
            machinePath(options.launch.screenshots).c_str());
    }
    return qv::runPhotosApp(options);
}

int settings(const Arguments& args)
{
    if (!args.rest.empty())
        return usage();
    if (!ensureInstalled(args.root))
        return 1;
    qv::SettingsAppOptions options;
    options.launch = launchOptions(args, qv::builtInSettingsScript());
    options.language = args.language;
    if (playsBuiltInScript(args))
        std::printf("headless: opening the Quillora8 pane; its screenshot goes to %s\n",
            machinePath(options.launch.screenshots).c_str());
    return qv::runSettingsApp(options);
}

// Where the photo's file is on this machine, not its device path.
std::string photoFile(const qv::PhotoAsset& asset) { return DevicePaths::resolve(asset.file).value_or(asset.file); }

// Lists the photos, or imports files when words follow. Unlike photos and settings it does not
// install first, so it works with what the root already holds.
int library(const Arguments& args)
{
    DevicePaths::setRoot(args.root);
    qv::PhotoLibraryStatus status = qv::PhotoLibraryStatus::Ok;
    auto library = qv::PhotoLibrary::open(&status);
    if (!library) {
        std::fprintf(stderr, "quillora: the photo library cannot be opened: %s\n", qv::describe(status));
        return 1;
    }
    if (!args.rest.empty()) {
        if (args.rest[0] != "import" || args.rest.size() < 2)
            return usage();
        // One bad file does not stop the others. With three files of which one fails, two lines go
        // to stdout, one to stderr, and the status is 1.
        int failures = 0;
        for (size_t i = 1; i < args.rest.size(); ++i) {
            auto asset = library->importFile(args.rest[i], &status);
            if (asset) {
                std::printf("%lld\t%s\n", static_cast<long long>(asset->id), photoFile(*asset).c_str());
            } else {
                std::fprintf(stderr, "quillora: %s not imported: %s\n", args.rest[i].c_str(), qv::describe(status));
                ++failures;
            }
        }
        return failures ? 1 : 0;
    }
    for (const auto& asset : library->assets()) {
        // Joins the album names with a separator before each but the first: "A" and "B" give "A,
        // B". A photo in no album ends its line with an empty column.
        std::string albums;
        for (const auto& album : asset.albums)
            albums += (albums.empty() ? "" : ", ") + album;
        std::printf("%lld\t%s\t%lldx%lld\t%s\n", static_cast<long long>(asset.id), photoFile(asset).c_str(),
            static_cast<long long>(asset.pixelWidth), static_cast<long long>(asset.pixelHeight), albums.c_str());
    }
    return 0;
}

std::string describeValue(const Value& value)
{
    // The condition tests whether there is a flag, not whether it is true, so a stored false still
    // prints "false". The isBool test keeps other kinds of value for the branches below.
    if (auto flag = value.isBool() ? value.asBool() : std::nullopt)
        return *flag ? "true" : "false";
    if (auto text = value.asString())
        return *text;
    if (auto number = value.isInteger() ? value.asInteger() : std::nullopt)
        return std::to_string(*number);
    // to_string writes six decimals, so 0.5 prints as 0.500000.
    if (auto real = value.asReal())
        return std::to_string(*real);
    return "(not a simple value)";
}

void postChanged(const std::string& name)
{
    // Put in place before the post, so that the post goes out to hosts running as other processes.
    // Both callers have set the device root by then.
    qv::useCrossProcessDarwinNotify();
    qv::DarwinNotifyCenter::shared().post(name);
}

// Spellings are matched exactly and anything else stays text, numbers included: "1" becomes the
// flag true, which get prints as "true", while "2" and "True" are stored as strings.
Value valueFromText(const std::string& text)
{
    if (text == "true" || text == "YES" || text == "yes" || text == "1")
        return Value(true);
    if (text == "false" || text == "NO" || text == "no" || text == "0")
        return Value(false);
    return Value(text);
}

int prefs(const Arguments& args)
{
    DevicePaths::setRoot(args.root);
    const auto& rest = args.rest;
    const bool get = rest.size() == 2 && rest[0] == "get";
    const bool set = rest.size() == 3 && rest[0] == "set";
    if (!get && !set)
        return usage();
    if (set) {
        switch (qv::PreferencesWriter::setValue(kPreferencesPath, rest[1], valueFromText(rest[2]))) {
        case qv::PreferencesWriter::Result::Written:
        // An unchanged value is announced as well, so repeating a set notifies running hosts
        // again.
        case qv::PreferencesWriter::Result::Unchanged:
            postChanged(kPreferencesChanged);
            return 0;
        case qv::PreferencesWriter::Result::Unreadable:
            std::fprintf(stderr, "quillora: the preferences file cannot be read; it is left alone\n");
            return 1;
        case qv::PreferencesWriter::Result::Failed:
            break;
        }
        std::fprintf(stderr, "quillora: the preferences file cannot be written\n");
        return 1;
    }
    // A missing file counts as an empty dictionary, so get reports the key as not set; only a file
    // that exists but does not parse is an error.
    Value preferences = Value::dictionary();
    if (qv::fileExists(kPreferencesPath)) {
        auto read = qv::dictionaryWithContentsOfFile(kPreferencesPath);
        if (!read) {
            std::fprintf(stderr, "quillora: the preferences file cannot be read\n");
            return 1;
        }
        preferences = std::move(*read);
    }
    const Value& value = preferences[rest[1]];
    // The message goes to stderr with status 1, so stdout carries nothing but a value that was
    // found.
    if (value.isNull()) {
        std::fprintf(stderr, "quillora: %s is not set\n", rest[1].c_str());
        return 1;
    }
    std::printf("%s\n", describeValue(value).c_str());
    return 0;
}

int notify(const Arguments& args)
{
    if (args.rest.size() != 2 || args.rest[0] != "post")
        return usage();
    DevicePaths::setRoot(args.root);
    // A malformed name is refused before anything is posted, with status 1; a wrong number of
    // words is a usage error, status 2.
    if (!qv::SocketNotifyTransport::isValidName(args.rest[1])) {
        std::fprintf(stderr, "quillora: not a notification name: %s\n", args.rest[1].c_str());
        return 1;
    }
    postChanged(args.rest[1]);
    return 0;
}

int run(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "help")
        return help();
    // A request for help anywhere on the line wins before anything is parsed or written: "install
    // --help" installs nothing.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h")
            return help();
    }
    qvRegisterPlatformClasses();
    Arguments args = parse(argc, argv);
    // Comes before the command is matched, so a bad option is reported even when the command is
    // unknown too.
    if (!args.error.empty()) {
        std::fprintf(stderr, "quillora: %s\n", args.error.c_str());
        return 2;
    }
    if (command == "install")
        return args.rest.empty() ? install(args) : usage();
    if (command == "photos")
        return photos(args);
    if (command == "settings")
        return settings(args);
    if (command == "library")
        return library(args);
    if (command == "prefs")
        return prefs(args);
    if (command == "notify")
        return notify(args);
    std::fprintf(stderr, "quillora: unknown command '%s'\n", command.c_str());
    return usage();
}

} // namespace

int main(int argc, char** argv)
{
    // Lines reach a pipe in the order they were written, between the hosts' messages on stderr.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // By the time this returns, the handler's local objects are gone, so the context is stopped
    // with none of them still in use.
    const int status = run(argc, argv);
    // Windows, workers and the run loop end here in order, not in whatever order static destructors would take.
    qv::PlatformContext::shared().stop();
    return status;
}
