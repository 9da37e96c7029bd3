/*
 * Keeps one atomic flag per preference, so that a switch can be read without opening the
 * preferences again. loadFrom fills the flags from a dictionary, and both forms of get read the
 * same array, by enumerator or by key.
 */
#include "integration/CachedPreferenceFlags.h"

#include "editor/framework/QVPreferences.h"

#include <atomic>

namespace {

// Indexed by PreferenceFlag, so the order must match the enumeration: Blur is 4 and kKeys[4] is
// kBlur. A missing entry would leave a null pointer that the lookup by key would compare with.
constexpr const char* kKeys[CachedPreferenceFlags::kCount] = {
    QVPreferences::kEnabled,
    QVPreferences::kFilter,
    QVPreferences::kAdjustment,
    QVPreferences::kEffect,
    QVPreferences::kBlur,
    QVPreferences::kRotate,
    QVPreferences::kClipping,
    QVPreferences::kResize,
    QVPreferences::kCurve,
    QVPreferences::kSticker,
    QVPreferences::kEmoticon,
    QVPreferences::kText,
    QVPreferences::kBEmo,
    QVPreferences::kSplash,
    QVPreferences::kDraw,
    QVPreferences::kSaveToAlbum,
};

constinit std::atomic<bool> g_flags[CachedPreferenceFlags::kCount] {};

size_t indexOf(PreferenceFlag flag) { return static_cast<size_t>(flag); }

} // namespace

const char* CachedPreferenceFlags::key(PreferenceFlag flag)
{
    return indexOf(flag) < kCount ? kKeys[indexOf(flag)] : "";
}

bool CachedPreferenceFlags::get(PreferenceFlag flag)
{
    return indexOf(flag) < kCount && g_flags[indexOf(flag)].load(std::memory_order_relaxed);
}

bool CachedPreferenceFlags::get(const std::string& key)
{
    for (size_t i = 0; i < kCount; ++i) {
        if (key == kKeys[i])
            return g_flags[i].load(std::memory_order_relaxed);
    }
    return false;
}

void CachedPreferenceFlags::set(PreferenceFlag flag, bool value)
{
    if (indexOf(flag) < kCount)
        g_flags[indexOf(flag)].store(value, std::memory_order_relaxed);
}

void CachedPreferenceFlags::loadFrom(const Value& preferences)
{
    // Flags are stored one by one, so a reader on another thread may see new and old values mixed.
    for (size_t i = 0; i < kCount; ++i)
        g_flags[i].store(QVPreferences::boolValue(preferences, kKeys[i]), std::memory_order_relaxed);
}
