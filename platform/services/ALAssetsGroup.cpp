/*
 * Wraps an album record together with the library it came from. Names, URLs and the editable flag
 * are answered from the stored record, while counting, adding and enumerating ask the library by
 * album id.
 */
#include "platform/services/ALAssetsGroup.h"

#include "platform/services/ALAsset.h"

std::shared_ptr<ALAssetsGroup> ALAssetsGroup::create(std::shared_ptr<qv::PhotoLibrary> library, qv::PhotoAlbum album)
{
    auto object = std::make_shared<ALAssetsGroup>();
    object->m_library = std::move(library);
    object->m_album = std::move(album);
    return object;
}

Value ALAssetsGroup::valueForProperty(const std::string& property) const
{
    if (property == ALAssetsGroupPropertyName)
        return Value(m_album.name);
    if (property == ALAssetsGroupPropertyType)
        return Value(static_cast<int64_t>(m_album.type));
    if (property == ALAssetsGroupPropertyPersistentID)
        return Value(m_album.uuid);
    if (property == ALAssetsGroupPropertyURL)
        return Value(m_album.url());
    return {};
}

bool ALAssetsGroup::addAsset(const std::shared_ptr<ALAsset>& asset)
{
    if (!asset || !m_library || !m_album.editable)
        return false;
    return m_library->addAssetToAlbum(asset->photoAsset().id, m_album.id);
}

// Fetches the album's whole asset list to count it, so the cost grows with the album.
long ALAssetsGroup::numberOfAssets() const { return m_library ? long(m_library->assetsInAlbum(m_album.id).size()) : 0; }

void ALAssetsGroup::enumerateAssetsUsingBlock(const EnumerationBlock& block) const
{
    if (!block)
        return;
    bool stop = false;
    if (m_library) {
        size_t index = 0;
        for (auto& asset : m_library->assetsInAlbum(m_album.id)) {
            block(ALAsset::create(m_library, std::move(asset)), index++, &stop);
            if (stop)
                break;
        }
    }
    // Runs after a stop and without a library too, so the block can rely on it as the end mark.
    // Two assets give indexes 0 and 1, then this call.
    block(nullptr, qv::kAssetIndexNotFound, &stop);
}

std::string ALAssetsGroup::description() const { return "ALAssetsGroup " + m_album.name + " " + m_album.url(); }
