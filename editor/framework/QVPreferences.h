#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

// The preferences file the library and the settings pane share, and its change notification. Nothing is cached:
// every read takes the file whole from disk, every write reads it, changes its own keys and writes it whole and
// atomically, so a reader in another process sees the old file or the new one, never a mix.
class QVPreferences {
public:
    QVPreferences() = delete;

    static constexpr const char* kDomain = "com.ovantrex.Quillora8Prefs";
    static constexpr const char* kPath = "/User/Library/Preferences/com.ovantrex.Quillora8Prefs.plist";
    static constexpr const char* kChangedNotification = "com.ovantrex.Quillora8Prefs.preferences-changed";

    static constexpr const char* kEnabled = "Enabled";
    static constexpr const char* kFilter = "FILTER";
    static constexpr const char* kAdjustment = "ADJUSTMENT";
    static constexpr const char* kEffect = "EFFECT";
    static constexpr const char* kBlur = "BLUR";
    static constexpr const char* kRotate = "ROTATE";
    static constexpr const char* kClipping = "CLIPPING";
    static constexpr const char* kResize = "RESIZE";
    static constexpr const char* kCurve = "CURVE";
    static constexpr const char* kSticker = "STICKER";
    static constexpr const char* kEmoticon = "EMOTICON";
    static constexpr const char* kText = "TEXT";
    static constexpr const char* kBEmo = "BEMO";
    static constexpr const char* kSplash = "SPLASH";
    static constexpr const char* kDraw = "DRAW";
    static constexpr const char* kSaveToAlbum = "SAlbum";
    static constexpr const char* kEnableColors = "enableColors";
    static constexpr const char* kCropToCircle = "cropToCircle_key";
    static constexpr const char* kNavigationBar = "NavigationBar";
    static constexpr const char* kNaviItemsTint = "naviItemsTintKey";
    static constexpr const char* kScrollViewBar = "ScrollViewBar";
    static constexpr const char* kImageTint = "imageTintKey";

    // The colour keys with the library's defaults, in the order it writes them.
    static constexpr std::pair<const char*, const char*> kColorDefaults[] = {
        { kNavigationBar, "#FFFFFF" },
        { kNaviItemsTint, "#000000" },
        { kScrollViewBar, "#FFFFFF" },
        { kImageTint, "#000000" },
    };

    enum class FileState { Absent, Unreadable, Read };
    struct Contents {
        // Always a dictionary; empty unless the file was read.
        Value dictionary { Value::dictionary() };
        FileState state { FileState::Absent };
    };
    static Contents read(const std::string& path = kPath);
    // The whole dictionary; empty when the file is absent or unreadable (every key reads as absent).
    static Value dictionary(const std::string& path = kPath);

    // boolValue of the stored object: absent, or a type without a boolValue (data, array, ...), reads NO.
    static bool boolValue(const Value& preferences, const std::string& key);
    // A colour text; absent unless the stored value is a string.
    static std::optional<std::string> colorText(const Value& preferences, const std::string& key);

    // "#RRGGBB" from RGB components: each times 255, truncated toward zero, upper-case hex. Components outside
    // 0...1 (extended colours) are clamped, so the text always has six digits; NaN reads 0.
    static std::string hexColorString(double red, double green, double blue);

    enum class WriteResult { Written, Unchanged, Unreadable, Failed };
    // Whether an existing file that is not a readable dictionary may be replaced. Defaults never replace it: the
    // file may hold settings this build cannot parse.
    enum class UnreadableFile { Keep, Replace };

    // Reads the file, lets `change` edit the dictionary and writes it back atomically. Unreadable: the file exists,
    // cannot be read and was kept. Failed: the write did not happen (the old file is untouched).
    static WriteResult update(const std::function<void(Value& dictionary)>& change, UnreadableFile unreadable,
        const std::string& path = kPath);
    static WriteResult setValue(
        const std::string& key, Value value, UnreadableFile unreadable, const std::string& path = kPath);
    // Adds only the keys that are missing (or of the wrong type for a string default); Unchanged when none are.
    // Never touches an unreadable file.
    static WriteResult addMissingColorDefaults(const std::string& path = kPath);
};
