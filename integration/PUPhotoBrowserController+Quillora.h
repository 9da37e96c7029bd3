#pragma once

#include "platform/runtime/IMP.h"
#include "platform/runtime/NSObject.h"

#include <memory>
#include <string>

class UIBarButtonItem;

// What the library installs on the Photos app's photo browser. Each runs with the browser as receiver and reaches
// the host only through its method table ("currentAsset", the asset's "pathForOriginalFile") and as the view
// controller it is.
namespace qv {

// The host's bar update, then the edit button to the left of the browser's own right-hand items (all kept).
void updateBarItemsAnimated(NSObject* self, const SEL& cmd, bool animated);
// Opens the editor on the current photo's original file with the tools the cached switches allow; presents it
// only while the master switch is on.
void newEditButtontapped(NSObject* self, NSObject* sender);
// Saves the edited image (album "Quillora8" as well when the album option is on, else the camera roll), closes
// the editor and then offers the image in a share sheet with the open-in activity. A missing image (the photo
// could not be read) gets an error alert instead.
void imageEditorDidFinishEdittingWithImage(NSObject* self, std::shared_ptr<NSObject> editor,
    std::shared_ptr<NSObject> image, std::shared_ptr<NSObject> sender);
void imageEditorDidCancel(NSObject* self, std::shared_ptr<NSObject> editor);
// Removes the file only when the library itself wrote it as a temporary file.
void editWithPath(NSObject* self, std::string path);

// The last edit button made.
std::shared_ptr<UIBarButtonItem> editButtonItem();

} // namespace qv
