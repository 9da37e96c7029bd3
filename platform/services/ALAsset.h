#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"
#include "platform/runtime/NSObject.h"
#include "platform/services/PhotoLibrary.h"

#include <memory>
#include <string>

// The same numbering as UIImageOrientation.
enum class ALAssetOrientation {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

inline const std::string ALAssetPropertyType = "ALAssetPropertyType";
inline const std::string ALAssetPropertyOrientation = "ALAssetPropertyOrientation";
inline const std::string ALAssetPropertyDate = "ALAssetPropertyDate";
inline const std::string ALAssetPropertyRepresentations = "ALAssetPropertyRepresentations";
inline const std::string ALAssetPropertyURLs = "ALAssetPropertyURLs";
inline const std::string ALAssetPropertyAssetURL = "ALAssetPropertyAssetURL";
inline const std::string ALAssetTypePhoto = "ALAssetTypePhoto";

class ALAssetRepresentation;

// One photo of the library, a snapshot taken when it was fetched.
class ALAsset : public NSObject {
    QV_OBJECT(ALAsset, NSObject)
public:
    ALAsset() = default;
    static std::shared_ptr<ALAsset> create(std::shared_ptr<qv::PhotoLibrary> library, qv::PhotoAsset asset);

    // Type, orientation, date (a property-list date), representations (UTIs), URLs (UTI to URL) and the asset
    // URL; null for any other name.
    Value valueForProperty(const std::string& property) const;
    std::shared_ptr<ALAssetRepresentation> defaultRepresentation() const;

    const qv::PhotoAsset& photoAsset() const { return m_asset; }
    const std::shared_ptr<qv::PhotoLibrary>& library() const { return m_library; }
    std::string description() const override;

private:
    std::shared_ptr<qv::PhotoLibrary> m_library;
    qv::PhotoAsset m_asset;
};

// The stored file of an asset.
class ALAssetRepresentation : public NSObject {
    QV_OBJECT(ALAssetRepresentation, NSObject)
public:
    ALAssetRepresentation() = default;
    static std::shared_ptr<ALAssetRepresentation> create(qv::PhotoAsset asset);

    // The stored pixels, not turned (the orientation says how to show them); null when the file is gone or
    // does not decode.
    CGImageRef fullResolutionImage() const;
    ALAssetOrientation orientation() const { return static_cast<ALAssetOrientation>(m_asset.orientation); }
    std::string url() const { return m_asset.url(); }
    // "IMG_0001.JPG"
    std::string filename() const;
    std::string UTI() const;
    // Bytes of the file; 0 when it is gone.
    long long size() const;
    CGSize dimensions() const { return CGSize { CGFloat(m_asset.pixelWidth), CGFloat(m_asset.pixelHeight) }; }
    float scale() const { return 1; }
    // The device path of the file.
    const std::string& filePath() const { return m_asset.file; }

private:
    qv::PhotoAsset m_asset;
};
