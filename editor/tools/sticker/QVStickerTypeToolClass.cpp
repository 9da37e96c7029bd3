/*
 * Answers class-level questions about a sticker tool from the strings given at construction. The
 * options are built from the default path, which in turn depends on the resource bundle.
 */
#include "editor/tools/sticker/QVStickerTypeToolClass.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "platform/foundation/NSString.h"

std::string QVStickerTypeToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString(m_titleKey, m_defaultTitle);
}

bool QVStickerTypeToolClass::isAvailable() const { return systemVersion() >= 5.0; }

std::optional<std::string> QVStickerTypeToolClass::defaultPath() const
{
    auto bundlePath = QVImageEditorTheme::bundlePath();
    if (!bundlePath)
        return std::nullopt;
    // The class name is part of the path, so tools with equal folder names still read different
    // directories.
    return qv::stringByAppendingPathComponent(*bundlePath, name() + "/" + m_folder);
}

Value QVStickerTypeToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    if (auto path = defaultPath())
        options.set(m_pathKey, *path);
    options.set("deleteIconAssetsName", "");
    return options;
}
