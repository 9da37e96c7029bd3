#pragma once

#include "platform/graphics/ImageCodecs.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <tuple>

namespace qv {

// Pictures decoded from files that something still holds, by file and content: reading the same bytes of the same
// file again shares the pixels of the first read (images never change them) instead of decoding a second
// full-size copy. The photo a browser shows and the one an editor opens from its file are then one picture. Holds
// no picture alive itself.
class DecodedImageCache {
public:
    static DecodedImageCache& shared();

    // The picture decoded earlier from exactly these bytes of this file, while it is still in use.
    std::optional<DecodedImage> find(const std::string& path, std::span<const uint8_t> bytes);
    void remember(const std::string& path, std::span<const uint8_t> bytes, const DecodedImage& decoded);

private:
    using Key = std::tuple<std::string, size_t, uint64_t>;
    struct Entry {
        std::weak_ptr<CGImage> image;
        int exifOrientation { 1 };
    };
    static Key keyFor(const std::string& path, std::span<const uint8_t> bytes);

    std::mutex m_mutex;
    std::map<Key, Entry> m_entries;
};

} // namespace qv
