#pragma once

#include <functional>
#include <memory>
#include <string>

class ALAssetsLibrary;
class NSError;
class UIImage;

// Called once per path that ends: with the error of a failed step, or with null once an album holds the image.
using QilAlbumCompletion = std::function<void(const std::shared_ptr<NSError>& error)>;

// Writes the image to the saved photos (orientation kept with the pixels), then adds it to every user album named
// exactly `albumName`, creating one when there is none. Both selector families of the category (the photo
// browser's and the share activity's) are this one implementation. A step that leaves the image in no album (an
// album that could not be made, an asset that could not be fetched or added) reports an error, never success.
void saveQilImage(const std::shared_ptr<ALAssetsLibrary>& library, const std::shared_ptr<UIImage>& image,
    const std::string& albumName, QilAlbumCompletion completion);
void addAssetQilURL(const std::shared_ptr<ALAssetsLibrary>& library, const std::string& assetURL,
    const std::string& albumName, QilAlbumCompletion completion);

// The camera roll alone; errors reach the log ("Error" and the reason), success is silent.
void writeImageToSavedPhotosAlbumLoggingErrors(const std::shared_ptr<UIImage>& image);
// The completion both finishing paths hand to saveQilImage: logs "Error" (with the reason) or "Saved".
QilAlbumCompletion logAlbumSaveResult();
