#pragma once

#include "platform/runtime/NSObject.h"
#include "platform/services/PhotoLibrary.h"

#include <memory>
#include <string>

// A photo of the library as the Photos app hands it around.
class PLManagedAsset : public NSObject {
    QV_OBJECT(PLManagedAsset, NSObject)
public:
    PLManagedAsset() = default;
    static std::shared_ptr<PLManagedAsset> create(qv::PhotoAsset asset);

    const qv::PhotoAsset& photoAsset() const { return m_asset; }
    // The device path of the full-size file ("pathForOriginalFile" in the method table).
    std::string pathForOriginalFile() const { return m_asset.file; }

private:
    qv::PhotoAsset m_asset;
};
