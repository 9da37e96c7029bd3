#pragma once

#include "platform/runtime/NSObject.h"

#include <memory>
#include <optional>
#include <string>

class NSBundle;
class UIImage;

// The editor's shared theme: colours, font and resource bundle, and the resource and text lookups every screen of
// the editor uses.
class QVImageEditorTheme : public NSObject {
    QV_OBJECT(QVImageEditorTheme, NSObject)
public:
    // The editor's resource bundle, looked up afresh on every call so changes on disk show; null when missing.
    static std::shared_ptr<NSBundle> bundle();
    // bundle()'s path; nothing when the bundle is missing.
    static std::optional<std::string> bundlePath();
    // The file in the class's own folder of the resource bundle ("<bundle>/<class>/black/<file>"); null when
    // missing. The path is fixed and does not follow the bundle name.
    static std::shared_ptr<UIImage> imageNamed(Class cls, const std::string& fileName);
    // The host app's own translation first, then the resource bundle's, then the default; the key itself when
    // the default is empty too.
    static std::string localizedString(const std::string& key, const std::string& defaultValue);

    static constexpr const char* kBundleName = "Quillora8";
    static constexpr const char* kResourceFolder = "/Library/Application Support/Quillora8/";

    // The shared instance with its colours and font, the busy indicator and the menu-tile factory join here.
};
