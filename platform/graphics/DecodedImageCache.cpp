/*
 * Keeps weak references to decoded pictures under a key of path, byte count and content hash. What
 * remember stores, find returns for as long as some other owner holds the picture. Both build the
 * key through keyFor, and one mutex guards the map.
 */
#include "platform/graphics/DecodedImageCache.h"

#include "platform/graphics/CGImage.h"

#include <string_view>

namespace qv {

DecodedImageCache& DecodedImageCache::shared()
{
    static DecodedImageCache cache;
    return cache;
}

DecodedImageCache::Key DecodedImageCache::keyFor(const std::string& path, std::span<const uint8_t> bytes)
{
    // The whole content is hashed: a file rewritten with other bytes of the same size is another picture.
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return { path, bytes.size(), uint64_t(std::hash<std::string_view> {}(content)) };
}

std::optional<DecodedImage> DecodedImageCache::find(const std::string& path, std::span<const uint8_t> bytes)
{
    // Hashing reads the whole content, so it is done before taking the lock.
    const Key key = keyFor(path, bytes);
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return std::nullopt;
    // An owning reference, so the picture cannot be freed between the test and the return.
    auto image = found->second.image.lock();
    if (!image) {
        m_entries.erase(found);
        return std::nullopt;
    }
    return DecodedImage { std::move(image), found->second.exifOrientation };
}

void DecodedImageCache::remember(const std::string& path, std::span<const uint8_t> bytes, const DecodedImage& decoded)
{
    if (!decoded.image)
        return;
    const Key key = keyFor(path, bytes);
    std::lock_guard lock(m_mutex);
    // Sweeps out entries whose picture is gone, including those find never meets again.
    std::erase_if(m_entries, [](const auto& entry) { return entry.second.image.expired(); });
    m_entries[key] = Entry { decoded.image, decoded.exifOrientation };
}

} // namespace qv
