#pragma once

#include "platform/foundation/Value.h"
#include "platform/runtime/NSObject.h"
#include "platform/services/PhotoLibrary.h"

#include <functional>
#include <memory>
#include <string>

class ALAsset;

inline const std::string ALAssetsGroupPropertyName = "ALAssetsGroupPropertyName";
inline const std::string ALAssetsGroupPropertyType = "ALAssetsGroupPropertyType";
inline const std::string ALAssetsGroupPropertyPersistentID = "ALAssetsGroupPropertyPersistentID";
inline const std::string ALAssetsGroupPropertyURL = "ALAssetsGroupPropertyURL";

namespace qv {
// The index passed with the final null asset of an enumeration (the device's NSNotFound).
inline constexpr size_t kAssetIndexNotFound = size_t(-1) >> 1;
}

// An album or the saved photos.
class ALAssetsGroup : public NSObject {
    QV_OBJECT(ALAssetsGroup, NSObject)
public:
    using EnumerationBlock = std::function<void(const std::shared_ptr<ALAsset>& asset, size_t index, bool* stop)>;

    ALAssetsGroup() = default;
    static std::shared_ptr<ALAssetsGroup> create(std::shared_ptr<qv::PhotoLibrary> library, qv::PhotoAlbum album);

    // Name (string), type (integer ALAssetsGroupType bit), persistent id and URL (strings); null otherwise.
    Value valueForProperty(const std::string& property) const;
    // User albums are editable, the saved photos are not.
    bool isEditable() const { return m_album.editable; }
    // False for a null asset or a group that is not editable.
    bool addAsset(const std::shared_ptr<ALAsset>& asset);
    long numberOfAssets() const;
    // Synchronous, as on the device: each asset with its index, then a null asset with kAssetIndexNotFound.
    void enumerateAssetsUsingBlock(const EnumerationBlock& block) const;

    const qv::PhotoAlbum& album() const { return m_album; }
    std::string description() const override;

private:
    std::shared_ptr<qv::PhotoLibrary> m_library;
    qv::PhotoAlbum m_album;
};
