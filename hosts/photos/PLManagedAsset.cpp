/*
 * Moves a photo record into a new shared object that owns it.
 */
#include "hosts/photos/PLManagedAsset.h"

std::shared_ptr<PLManagedAsset> PLManagedAsset::create(qv::PhotoAsset asset)
{
    auto object = std::make_shared<PLManagedAsset>();
    object->m_asset = std::move(asset);
    return object;
}
