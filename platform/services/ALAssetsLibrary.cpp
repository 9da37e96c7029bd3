#include "platform/services/ALAssetsLibrary.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/UIImage.h"
#include "platform/services/PhotoLibrary.h"

#include <atomic>

namespace {

std::atomic<ALAuthorizationStatus> g_authorization { ALAuthorizationStatus::Authorized };

constexpr int kSavedPhotoJPEGQuality = 95;

void onMain(dispatch_block_t block) { dispatch_async(dispatch_get_main_queue(), std::move(block)); }

long writeErrorCode(qv::PhotoLibraryStatus status)
{
    switch (status) {
    case qv::PhotoLibraryStatus::InvalidData:
        return ALAssetsLibraryWriteInvalidDataError;
    case qv::PhotoLibraryStatus::Unavailable:
        return ALAssetsLibraryDataUnavailableError;
    default:
        return ALAssetsLibraryWriteFailedError;
    }
}

} // namespace

namespace qv {

std::shared_ptr<NSError> assetsLibraryError(long code, const std::string& description)
{
    Value info = Value::dictionary();
    info.set(NSLocalizedDescriptionKey, Value(description));
    return NSError::errorWithDomain(ALAssetsLibraryErrorDomain, code, std::move(info));
}

} // namespace qv

ALAuthorizationStatus ALAssetsLibrary::authorizationStatus() { return g_authorization.load(); }

void ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatus status) { g_authorization.store(status); }

std::shared_ptr<qv::PhotoLibrary> ALAssetsLibrary::openLibrary(std::shared_ptr<NSError>& error)
{
    if (authorizationStatus() != ALAuthorizationStatus::Authorized) {
        error = qv::assetsLibraryError(ALAssetsLibraryAccessUserDeniedError, "User denied access");
        return nullptr;
    }
    qv::PhotoLibraryStatus status;
    auto library = qv::PhotoLibrary::open(&status);
    if (!library)
        error = qv::assetsLibraryError(ALAssetsLibraryDataUnavailableError, qv::describe(status));
    return library;
}

void ALAssetsLibrary::writeImageToSavedPhotosAlbum(
    const CGImageRef& image, ALAssetOrientation orientation, ALAssetsLibraryWriteImageCompletionBlock completion)
{
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    if (!library || !image) {
        if (!error)
            error = qv::assetsLibraryError(ALAssetsLibraryWriteInvalidDataError, "No image to write");
        onMain([completion, error] {
            if (completion)
                completion({}, error);
        });
        return;
    }
    const int exif = qv::exifFromOrientation(static_cast<UIImageOrientation>(orientation));
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [library, image, exif, completion] {
        std::string url;
        std::shared_ptr<NSError> failure;
        if (auto bytes = qv::encodeJPEG(*image, kSavedPhotoJPEGQuality, exif)) {
            qv::PhotoLibraryStatus status;
            if (auto asset = library->addImageData(*bytes, &status))
                url = asset->url();
            else
                failure = qv::assetsLibraryError(writeErrorCode(status), qv::describe(status));
        } else {
            failure = qv::assetsLibraryError(ALAssetsLibraryWriteDataEncodingError, "The image could not be encoded");
        }
        onMain([completion, url, failure] {
            if (completion)
                completion(url, failure);
        });
    });
}

void ALAssetsLibrary::writeImageDataToSavedPhotosAlbum(
    std::vector<uint8_t> data, const Value&, ALAssetsLibraryWriteImageCompletionBlock completion)
{
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    if (!library) {
        onMain([completion, error] {
            if (completion)
                completion({}, error);
        });
        return;
    }
    dispatch_async(
        dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [library, data = std::move(data), completion] {
            std::string url;
            std::shared_ptr<NSError> failure;
            qv::PhotoLibraryStatus status;
            if (auto asset = library->addImageData(data, &status))
                url = asset->url();
            else
                failure = qv::assetsLibraryError(writeErrorCode(status), qv::describe(status));
            onMain([completion, url, failure] {
                if (completion)
                    completion(url, failure);
            });
        });
}

void ALAssetsLibrary::enumerateGroupsWithTypes(uint32_t types,
    ALAssetsLibraryGroupsEnumerationResultsBlock enumerationBlock, ALAssetsLibraryAccessFailureBlock failureBlock)
{
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    onMain([library, error, types, enumerationBlock, failureBlock] {
        if (!library) {
            if (failureBlock)
                failureBlock(error);
            return;
        }
        if (!enumerationBlock)
            return;
        bool stop = false;
        for (auto& album : library->albums(int64_t(types))) {
            enumerationBlock(ALAssetsGroup::create(library, std::move(album)), &stop);
            if (stop)
                break;
        }
        enumerationBlock(nullptr, &stop);
    });
}

void ALAssetsLibrary::assetForURL(const std::string& assetURL, ALAssetsLibraryAssetForURLResultBlock resultBlock,
    ALAssetsLibraryAccessFailureBlock failureBlock)
{
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    onMain([library, error, assetURL, resultBlock, failureBlock] {
        if (!library) {
            if (failureBlock)
                failureBlock(error);
            return;
        }
        if (!resultBlock)
            return;
        auto asset = library->assetForURL(assetURL);
        resultBlock(asset ? ALAsset::create(library, std::move(*asset)) : nullptr);
    });
}

void ALAssetsLibrary::groupForURL(const std::string& groupURL, ALAssetsLibraryGroupResultBlock resultBlock,
    ALAssetsLibraryAccessFailureBlock failureBlock)
{
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    onMain([library, error, groupURL, resultBlock, failureBlock] {
        if (!library) {
            if (failureBlock)
                failureBlock(error);
            return;
        }
        if (!resultBlock)
            return;
        auto album = library->albumForURL(groupURL);
        resultBlock(album ? ALAssetsGroup::create(library, std::move(*album)) : nullptr);
    });
}

void ALAssetsLibrary::addAssetsGroupAlbumWithName(const std::string& name, ALAssetsLibraryGroupResultBlock resultBlock,
    ALAssetsLibraryAccessFailureBlock failureBlock)
{
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    onMain([library, error, name, resultBlock, failureBlock] {
        if (!library) {
            if (failureBlock)
                failureBlock(error);
            return;
        }
        qv::PhotoLibraryStatus status;
        auto album = library->createAlbum(name, &status);
        if (album || status == qv::PhotoLibraryStatus::AlbumExists || status == qv::PhotoLibraryStatus::InvalidData) {
            if (resultBlock)
                resultBlock(album ? ALAssetsGroup::create(library, std::move(*album)) : nullptr);
            return;
        }
        if (failureBlock)
            failureBlock(qv::assetsLibraryError(ALAssetsLibraryWriteFailedError, qv::describe(status)));
    });
}
