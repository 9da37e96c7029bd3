#pragma once

#include "platform/foundation/NSError.h"
#include "platform/graphics/CGImage.h"
#include "platform/runtime/NSObject.h"
#include "platform/services/ALAsset.h"
#include "platform/services/ALAssetsGroup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv {
class PhotoLibrary;
}

inline const std::string ALAssetsLibraryErrorDomain = "ALAssetsLibraryErrorDomain";
enum : long {
    ALAssetsLibraryUnknownError = -1,
    ALAssetsLibraryWriteFailedError = -3300,
    ALAssetsLibraryWriteBusyError = -3301,
    ALAssetsLibraryWriteInvalidDataError = -3302,
    ALAssetsLibraryWriteIncompatibleDataError = -3303,
    ALAssetsLibraryWriteDataEncodingError = -3304,
    ALAssetsLibraryWriteDiskSpaceError = -3305,
    ALAssetsLibraryDataUnavailableError = -3310,
    ALAssetsLibraryAccessUserDeniedError = -3311,
    ALAssetsLibraryAccessGloballyDeniedError = -3312,
};

enum class ALAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// An empty URL goes with an error.
using ALAssetsLibraryWriteImageCompletionBlock
    = std::function<void(const std::string& assetURL, const std::shared_ptr<NSError>& error)>;
using ALAssetsLibraryGroupsEnumerationResultsBlock
    = std::function<void(const std::shared_ptr<ALAssetsGroup>& group, bool* stop)>;
using ALAssetsLibraryAccessFailureBlock = std::function<void(const std::shared_ptr<NSError>& error)>;
using ALAssetsLibraryAssetForURLResultBlock = std::function<void(const std::shared_ptr<ALAsset>& asset)>;
using ALAssetsLibraryGroupResultBlock = std::function<void(const std::shared_ptr<ALAssetsGroup>& group)>;

// The device's photo library interface over qv::PhotoLibrary. Every call returns at once; its blocks run later on
// the main queue (writes encode and store on the global queue first). Each call opens the library of the device
// root current at that moment, and the pending blocks keep it alive.
class ALAssetsLibrary : public NSObject {
    QV_OBJECT(ALAssetsLibrary, NSObject)
public:
    ALAssetsLibrary() = default;

    // Calls of this process whose blocks have not all run (or been dropped) yet; a save is one until its completion
    // has run, and a call made from a block starts before the block's own call ends.
    static size_t pendingCallCount();
    // Main thread: runs the main run loop until no call is pending or `timeoutSeconds` of real time have passed;
    // true when none is. An app that ends calls this first, so that a save in flight is finished, not cut in half.
    static bool finishPendingCalls(double timeoutSeconds);
    // Why each write of this process (a photo, an album) failed since the last time they were taken, oldest first.
    static std::vector<std::string> takeWriteFailures();

    // The privacy switch of the simulated device; anything but Authorized makes every call fail with
    // ALAssetsLibraryAccessUserDeniedError, as a refused app saw it. Authorized by default.
    static ALAuthorizationStatus authorizationStatus();
    static void setAuthorizationStatus(ALAuthorizationStatus status);

    // Encodes the stored pixels as a JPEG carrying the orientation, stores it in the saved photos and answers its
    // asset URL.
    void writeImageToSavedPhotosAlbum(
        const CGImageRef& image, ALAssetOrientation orientation, ALAssetsLibraryWriteImageCompletionBlock completion);
    // JPEG or PNG bytes, stored as they are. The metadata is not merged into the file.
    void writeImageDataToSavedPhotosAlbum(
        std::vector<uint8_t> data, const Value& metadata, ALAssetsLibraryWriteImageCompletionBlock completion);
    // The block gets each group of the types in turn, then a last time a null group (also after a stop).
    void enumerateGroupsWithTypes(uint32_t types, ALAssetsLibraryGroupsEnumerationResultsBlock enumerationBlock,
        ALAssetsLibraryAccessFailureBlock failureBlock);
    // A URL that names no asset gives a null asset, not a failure.
    void assetForURL(const std::string& assetURL, ALAssetsLibraryAssetForURLResultBlock resultBlock,
        ALAssetsLibraryAccessFailureBlock failureBlock);
    void groupForURL(const std::string& groupURL, ALAssetsLibraryGroupResultBlock resultBlock,
        ALAssetsLibraryAccessFailureBlock failureBlock);
    // A null group when an album of that name exists already.
    void addAssetsGroupAlbumWithName(const std::string& name, ALAssetsLibraryGroupResultBlock resultBlock,
        ALAssetsLibraryAccessFailureBlock failureBlock);

private:
    // The library, or the error that every block of the call reports instead.
    std::shared_ptr<qv::PhotoLibrary> openLibrary(std::shared_ptr<NSError>& error);
};

// Group type bits as the device numbered them.
inline constexpr uint32_t ALAssetsGroupLibrary = 1u << 0;
inline constexpr uint32_t ALAssetsGroupAlbum = 1u << 1;
inline constexpr uint32_t ALAssetsGroupEvent = 1u << 2;
inline constexpr uint32_t ALAssetsGroupFaces = 1u << 3;
inline constexpr uint32_t ALAssetsGroupSavedPhotos = 1u << 4;
inline constexpr uint32_t ALAssetsGroupPhotoStream = 1u << 5;
inline constexpr uint32_t ALAssetsGroupAll = 0xFFFFFFFFu;

namespace qv {
std::shared_ptr<NSError> assetsLibraryError(long code, const std::string& description);
}
