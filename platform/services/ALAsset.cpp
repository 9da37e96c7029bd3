/*
 * Presents a stored photo record as an asset and as the file behind it. Both objects carry their
 * own copy of the record, so properties such as the URL and orientation come from memory. Pixels
 * and file size are read from disk on request and therefore reflect the file as it is at that
 * moment.
 */
#include "platform/services/ALAsset.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/services/UTType.h"

#include <sys/stat.h>

std::shared_ptr<ALAsset> ALAsset::create(std::shared_ptr<qv::PhotoLibrary> library, qv::PhotoAsset asset)
{
    auto object = std::make_shared<ALAsset>();
    object->m_library = std::move(library);
    object->m_asset = std::move(asset);
    return object;
}

Value ALAsset::valueForProperty(const std::string& property) const
{
    if (property == ALAssetPropertyType)
        return Value(ALAssetTypePhoto);
    if (property == ALAssetPropertyOrientation)
        return Value(m_asset.orientation);
    // Shifts the date from the 1970 epoch to the later reference epoch: a creationDate equal to
    // the constant becomes 0, and an earlier one becomes negative.
    if (property == ALAssetPropertyDate)
        return Value::date(m_asset.creationDate - Value::kTimeIntervalSince1970);
    if (property == ALAssetPropertyAssetURL)
        return Value(m_asset.url());
    const std::string uti = defaultRepresentation()->UTI();
    if (property == ALAssetPropertyRepresentations)
        return Value(Value::Array { Value(uti) });
    // Maps the single representation's UTI to the asset URL, so the dictionary has one entry.
    if (property == ALAssetPropertyURLs) {
        Value urls = Value::dictionary();
        urls.set(uti, Value(m_asset.url()));
        return urls;
    }
    return {};
}

std::shared_ptr<ALAssetRepresentation> ALAsset::defaultRepresentation() const
{
    return ALAssetRepresentation::create(m_asset);
}

std::string ALAsset::description() const { return "ALAsset " + m_asset.url(); }

std::shared_ptr<ALAssetRepresentation> ALAssetRepresentation::create(qv::PhotoAsset asset)
{
    auto object = std::make_shared<ALAssetRepresentation>();
    object->m_asset = std::move(asset);
    return object;
}

CGImageRef ALAssetRepresentation::fullResolutionImage() const
{
    const auto bytes = qv::readFile(m_asset.file);
    if (!bytes)
        return nullptr;
    auto decoded = qv::decodeImage(*bytes);
    if (!decoded)
        return nullptr;
    return decoded->image;
}

std::string ALAssetRepresentation::filename() const { return qv::lastPathComponent(m_asset.file); }

// Judged from the file extension alone, without opening the file. An extension with no known
// identifier gives kUTTypeData.
std::string ALAssetRepresentation::UTI() const
{
    return UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, qv::pathExtension(m_asset.file), nullptr)
        .value_or(kUTTypeData);
}

long long ALAssetRepresentation::size() const
{
    // The record holds a device path, which must be resolved to a real one before stat can use it.
    const auto real = DevicePaths::resolve(m_asset.file);
    struct stat info { };
    if (!real || ::stat(real->c_str(), &info) != 0)
        return 0;
    return static_cast<long long>(info.st_size);
}
