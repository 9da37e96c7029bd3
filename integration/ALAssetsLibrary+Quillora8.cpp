/*
 * Saves an image to the photo library and files it in a named album. The steps run as a chain of
 * callbacks: saveQilImage writes the pixels and gets an asset URL, addAssetQilURL looks for the
 * album or makes it, and addToGroup turns the URL into an asset and adds it. One completion is
 * passed down the whole chain, and the step that ends it reports the result. The callbacks hold
 * copies of what they need, since they can run after the function that set them up has returned.
 */
#include "integration/ALAssetsLibrary+Quillora8.h"

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIImage.h"
#include "platform/services/ALAssetsLibrary.h"

namespace {

// An empty completion is allowed. Calling an empty std::function throws, so the results in this
// chain go through this check.
void report(const QilAlbumCompletion& completion, const std::shared_ptr<NSError>& error)
{
    if (completion)
        completion(error);
}

std::shared_ptr<NSError> noAlbumError(const char* what)
{
    return qv::assetsLibraryError(ALAssetsLibraryWriteFailedError, what);
}

// Fetches the asset and adds it to the group; success only when the group really took it.
void addToGroup(const std::shared_ptr<ALAssetsLibrary>& library, const std::shared_ptr<ALAssetsGroup>& group,
    const std::string& assetURL, const QilAlbumCompletion& completion)
{
    // The group is captured by value, so it stays alive until the lookup answers.
    library->assetForURL(
        assetURL,
        [group, completion](const std::shared_ptr<ALAsset>& asset) {
            // The lookup can succeed with a null asset when the URL matches nothing, so this case
            // is reported as an error of its own.
            if (!asset) {
                report(completion, noAlbumError("The saved photo could not be found"));
                return;
            }
            if (!group || !group->addAsset(asset)) {
                report(completion, noAlbumError("The album did not take the photo"));
                return;
            }
            report(completion, nullptr);
        },
        [completion](const std::shared_ptr<NSError>& error) { report(completion, error); });
}

} // namespace

void saveQilImage(const std::shared_ptr<ALAssetsLibrary>& library, const std::shared_ptr<UIImage>& image,
    const std::string& albumName, QilAlbumCompletion completion)
{
    // An image may exist without bitmap data behind it, and only a CGImage can be written, so both
    // are tested before the write starts.
    if (!library || !image || !image->CGImage()) {
        report(completion, qv::assetsLibraryError(ALAssetsLibraryWriteInvalidDataError, "There is no image to save"));
        return;
    }
    // A CGImage carries no orientation, so it is passed beside the pixels. The cast works because
    // the two enumerations number their orientations alike.
    library->writeImageToSavedPhotosAlbum(image->CGImage(), static_cast<ALAssetOrientation>(image->imageOrientation()),
        [library, albumName, completion](const std::string& assetURL, const std::shared_ptr<NSError>& error) {
            if (error) {
                report(completion, error);
                return;
            }
            addAssetQilURL(library, assetURL, albumName, completion);
        });
}

void addAssetQilURL(const std::shared_ptr<ALAssetsLibrary>& library, const std::string& assetURL,
    const std::string& albumName, QilAlbumCompletion completion)
{
    if (!library)
        return;
    // The flag is shared because the callback runs once per group and must remember a match from
    // an earlier run.
    auto matched = std::make_shared<bool>(false);
    library->enumerateGroupsWithTypes(
        ALAssetsGroupAlbum,
        [library, assetURL, albumName, completion, matched](const std::shared_ptr<ALAssetsGroup>& group, bool*) {
            if (group) {
                // The search goes on after a match. With two albums of this name both take the
                // photo, and the completion runs once for each.
                if (group->valueForProperty(ALAssetsGroupPropertyName).asString() == albumName) {
                    *matched = true;
                    addToGroup(library, group, assetURL, completion);
                }
                return;
            }
            // A null group marks the end of the enumeration. Only here is it known that no album
            // matched, so creating one any earlier could make a duplicate.
            if (*matched)
                return;
            library->addAssetsGroupAlbumWithName(
                albumName,
                [library, assetURL, completion](const std::shared_ptr<ALAssetsGroup>& created) {
                    // The library can answer without an error and still give no group, for
                    // instance when the name is already taken.
                    if (!created) {
                        report(completion, noAlbumError("The album could not be made"));
                        return;
                    }
                    addToGroup(library, created, assetURL, completion);
                },
                [completion](const std::shared_ptr<NSError>& error) { report(completion, error); });
        },
        [completion](const std::shared_ptr<NSError>& error) { report(completion, error); });
}

void writeImageToSavedPhotosAlbumLoggingErrors(const std::shared_ptr<UIImage>& image)
{
    if (!image || !image->CGImage()) {
        NSLog("Error: there is no image to save");
        return;
    }
    // The callback captures the library, which keeps it alive until the write has finished.
    auto library = std::make_shared<ALAssetsLibrary>();
    library->writeImageToSavedPhotosAlbum(image->CGImage(), static_cast<ALAssetOrientation>(image->imageOrientation()),
        [library](const std::string&, const std::shared_ptr<NSError>& error) {
            if (error)
                NSLog("Error: %s", error->localizedDescription().c_str());
        });
}

QilAlbumCompletion logAlbumSaveResult()
{
    return [](const std::shared_ptr<NSError>& error) {
        if (error)
            NSLog("Error: %s", error->localizedDescription().c_str());
        else
            NSLog("Saved");
    };
}
