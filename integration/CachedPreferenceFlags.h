#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <string>

// The switches the library keeps per process, in the order they are loaded.
enum class PreferenceFlag {
    Enabled,
    Filter,
    Adjustment,
    Effect,
    Blur,
    Rotate,
    Clipping,
    Resize,
    Curve,
    Sticker,
    Emoticon,
    Text,
    BEmo,
    Splash,
    Draw,
    SaveToAlbum,
};

// The library's process-wide copy of the master switch, the fourteen tool switches and the album option, as last
// read from the preferences file; all off until the first read. Written on the thread that loads the library
// and then on the main thread (notification deliveries), read on the main thread. Storage is constant-initialised,
// so it is usable from the load-time constructor before any other initialiser of the library has run.
class CachedPreferenceFlags {
public:
    CachedPreferenceFlags() = delete;

    static constexpr size_t kCount = 16;
    static const char* key(PreferenceFlag flag);
    static bool get(PreferenceFlag flag);
    // By preference key; unknown keys are off.
    static bool get(const std::string& key);
    // Every flag from a preferences dictionary (absent keys are off).
    static void loadFrom(const Value& preferences);
    static void set(PreferenceFlag flag, bool value);
};
