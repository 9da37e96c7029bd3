/*
 * Gives asynchronous access to the photo library, with results delivered on the main queue. Public
 * calls take a pending token and try to open the library on the calling thread. Writes then go
 * through encoding on the global queue and storing on a blocking worker before they are answered,
 * while lookups and album creation run in the main-queue block itself. The token travels with the
 * blocks, which lets finishPendingCalls run the main loop until outstanding work is done. Write
 * failures also collect in a shared list until takeWriteFailures empties it.
 */
#include "platform/services/ALAssetsLibrary.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/UIImage.h"
#include "platform/services/PhotoLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Shared by the whole process and read whenever a call opens the library.
std::atomic<ALAuthorizationStatus> g_authorization { ALAuthorizationStatus::Authorized };

constexpr int kSavedPhotoJPEGQuality = 95;
// How long the main run loop sleeps at most between two looks at the pending calls.
constexpr double kPendingPollSeconds = 0.05;

// Equals the number of PendingCall objects alive.
std::atomic<size_t> g_pendingCalls { 0 };
std::mutex g_failuresMutex;
std::vector<std::string> g_writeFailures;

// Held by every block of one call: the call is pending until the last of them has run or been dropped.
class PendingCall {
public:
    PendingCall() { g_pendingCalls.fetch_add(1); }
    ~PendingCall() { g_pendingCalls.fetch_sub(1); }
    // Copying is barred so that one call counts once; blocks share the object through PendingToken
    // instead.
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;
};
using PendingToken = std::shared_ptr<PendingCall>;

// Taken at the start of a public call, so calls that fail early are counted until their answer has
// run.
PendingToken beginCall() { return std::make_shared<PendingCall>(); }

// Null means success and is ignored, which lets answerWrite pass its failure on without checking.
void recordWriteFailure(const std::shared_ptr<NSError>& error)
{
    if (!error)
        return;
    std::lock_guard lock(g_failuresMutex);
    g_writeFailures.push_back(error->localizedDescription());
}

// The closure keeps its own reference to the token. As the next block gets its reference before
// the current one lets go, the count cannot drop to zero between two stages of a call.
void onMain(const PendingToken& pending, dispatch_block_t block)
{
    dispatch_async(dispatch_get_main_queue(), [pending, block = std::move(block)] { block(); });
}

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

// Answers a write on the main queue; a failure is also kept for the app to report when it ends.
void answerWrite(const PendingToken& pending, ALAssetsLibraryWriteImageCompletionBlock completion, std::string url,
    std::shared_ptr<NSError> failure)
{
    // Must come before the next statement, which moves the failure into the block.
    recordWriteFailure(failure);
    onMain(pending, [completion = std::move(completion), url = std::move(url), failure = std::move(failure)] {
        if (completion)
            completion(url, failure);
    });
}

using EncodeBlock = std::function<std::optional<std::vector<uint8_t>>()>;

// Encodes on the global queue (computation), then stores on the blocking threads (file syncs and the database
// wait there, not on the compute pool), then answers. `ownEncoding`: the bytes come from our encoder, so only
// their header is read; bytes from elsewhere are decoded whole as a check.
void storeInBackground(const PendingToken& pending, std::shared_ptr<qv::PhotoLibrary> library,
    ALAssetsLibraryWriteImageCompletionBlock completion, EncodeBlock encode, bool ownEncoding)
{
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
        [pending, library = std::move(library), completion = std::move(completion), encode = std::move(encode),
            ownEncoding]() mutable {
            // Kept behind a shared_ptr so that copying the next closure copies a pointer and not
            // the image bytes.
            auto bytes = std::make_shared<std::optional<std::vector<uint8_t>>>(encode());
            if (!*bytes) {
                // Nothing is stored in this case; the completion gets an empty URL and the
                // encoding error.
                answerWrite(pending, completion, {},
                    qv::assetsLibraryError(ALAssetsLibraryWriteDataEncodingError, "The image could not be encoded"));
                return;
            }
            qv::WorkerPool::blocking().async(
                [pending, library = std::move(library), completion = std::move(completion), bytes, ownEncoding] {
                    std::string url;
                    std::shared_ptr<NSError> failure;
                    qv::PhotoLibraryStatus status;
                    auto asset = ownEncoding ? library->addEncodedImage(**bytes, &status)
                                             : library->addImageData(**bytes, &status);
                    if (asset)
                        url = asset->url();
                    else
                        failure = qv::assetsLibraryError(writeErrorCode(status), qv::describe(status));
                    answerWrite(pending, completion, std::move(url), std::move(failure));
                });
        });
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

size_t ALAssetsLibrary::pendingCallCount() { return g_pendingCalls.load(); }

// Runs the main loop from inside, so it belongs on the main thread. A timeout of zero or less runs
// nothing and just answers whether calls are outstanding.
bool ALAssetsLibrary::finishPendingCalls(double timeoutSeconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(std::max(timeoutSeconds, 0.0));
    auto& loop = qv::RunLoop::main();
    while (pendingCallCount() > 0 && Clock::now() < deadline) {
        if (loop.usesManualClock()) {
            // Settling the loop does not wait for background threads, so the outer loop repeats
            // until they have posted their answers. The deadline is measured in real time even
            // with a manual clock.
            loop.runUntilSettled();
        } else {
            // The background half of a call wakes the loop when it posts its blocks.
            const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
            // With 0.12 seconds left this sleeps at most 0.05, with 0.02 left at most 0.02. The
            // lower bound covers a deadline that passes after the loop condition was checked.
            loop.runForDuration(std::clamp(left, 0.0, kPendingPollSeconds));
        }
    }
    return pendingCallCount() == 0;
}

// Swaps the list for an empty one under the lock, so a failure is handed out once.
std::vector<std::string> ALAssetsLibrary::takeWriteFailures()
{
    std::lock_guard lock(g_failuresMutex);
    return std::exchange(g_writeFailures, {});
}

// Affects later openLibrary calls; a call that already has its library carries on.
void ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatus status) { g_authorization.store(status); }

// A null result comes with error set, and on success error is left untouched. Authorization is
// checked first, so a denied app does not open the library at all.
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
    auto pending = beginCall();
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    if (!library || !image) {
        // Still null when the library opened but there was no image. An access error takes
        // precedence over the missing image.
        if (!error)
            error = qv::assetsLibraryError(ALAssetsLibraryWriteInvalidDataError, "No image to write");
        answerWrite(pending, std::move(completion), {}, error);
        return;
    }
    // The plain cast works because both enums number the orientations alike.
    const int exif = qv::exifFromOrientation(static_cast<UIImageOrientation>(orientation));
    storeInBackground(
        pending, std::move(library), std::move(completion),
        [image, exif] { return qv::encodeJPEG(*image, kSavedPhotoJPEGQuality, exif); }, true);
}

// The caller's bytes are stored without being encoded again. They pass through the same path as
// images, with an encode step that simply hands them over.
void ALAssetsLibrary::writeImageDataToSavedPhotosAlbum(
    std::vector<uint8_t> data, const Value&, ALAssetsLibraryWriteImageCompletionBlock completion)
{
    auto pending = beginCall();
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    if (!library) {
        answerWrite(pending, std::move(completion), {}, error);
        return;
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(data));
    // The encode block moves the bytes out, so it can deliver them once. Reaching them through the
    // shared_ptr allows that move from a closure that is not mutable. The final false asks for the
    // full decoding check.
    storeInBackground(
        pending, std::move(library), std::move(completion),
        [bytes] { return std::optional<std::vector<uint8_t>>(std::move(*bytes)); }, false);
}

// Neither block runs inside this call, even when access is refused: the outcome is decided here
// but reported from the main queue. A later authorization change does not affect an enumeration
// already queued.
void ALAssetsLibrary::enumerateGroupsWithTypes(uint32_t types,
    ALAssetsLibraryGroupsEnumerationResultsBlock enumerationBlock, ALAssetsLibraryAccessFailureBlock failureBlock)
{
    auto pending = beginCall();
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    onMain(pending, [library, error, types, enumerationBlock, failureBlock] {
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
        // The null group marks the end and is sent after an early stop as well, so the block must
        // accept null.
        enumerationBlock(nullptr, &stop);
    });
}

void ALAssetsLibrary::assetForURL(const std::string& assetURL, ALAssetsLibraryAssetForURLResultBlock resultBlock,
    ALAssetsLibraryAccessFailureBlock failureBlock)
{
    auto pending = beginCall();
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    onMain(pending, [library, error, assetURL, resultBlock, failureBlock] {
        if (!library) {
            if (failureBlock)
                failureBlock(error);
            return;
        }
        if (!resultBlock)
            return;
        // A URL that matches nothing is not a failure: resultBlock gets null, and failureBlock is
        // kept for a library that could not be opened.
        auto asset = library->assetForURL(assetURL);
        resultBlock(asset ? ALAsset::create(library, std::move(*asset)) : nullptr);
    });
}

void ALAssetsLibrary::groupForURL(const std::string& groupURL, ALAssetsLibraryGroupResultBlock resultBlock,
    ALAssetsLibraryAccessFailureBlock failureBlock)
{
    auto pending = beginCall();
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    onMain(pending, [library, error, groupURL, resultBlock, failureBlock] {
        if (!library) {
            if (failureBlock)
                failureBlock(error);
            return;
        }
        if (!resultBlock)
            return;
        // An unknown album URL likewise reaches resultBlock as a null group.
        auto album = library->albumForURL(groupURL);
        resultBlock(album ? ALAssetsGroup::create(library, std::move(*album)) : nullptr);
    });
}

// Creates the album on the main queue and sorts the outcome in two. A new album, a name already
// taken or an invalid name goes to resultBlock, the latter two as a null group. Other statuses go
// to failureBlock as a write error.
void ALAssetsLibrary::addAssetsGroupAlbumWithName(const std::string& name, ALAssetsLibraryGroupResultBlock resultBlock,
    ALAssetsLibraryAccessFailureBlock failureBlock)
{
    auto pending = beginCall();
    std::shared_ptr<NSError> error;
    auto library = openLibrary(error);
    onMain(pending, [library, error, name, resultBlock, failureBlock] {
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
        auto failure = qv::assetsLibraryError(ALAssetsLibraryWriteFailedError, qv::describe(status));
        // Recorded even without a failureBlock, so the failure still shows up in
        // takeWriteFailures.
        recordWriteFailure(failure);
        if (failureBlock)
            failureBlock(failure);
    });
}
