#pragma once

#include "editor/framework/QVImageToolBase.h"

#include <optional>
#include <string>

// The class side shared by the four sticker-type tools; they differ only in title, resource folder and the option
// key that carries the folder.
class QVStickerTypeToolClass : public QVImageToolBaseClass {
public:
    QVStickerTypeToolClass(std::string titleKey, std::string defaultTitle, std::string folder, std::string pathKey)
        : m_titleKey(std::move(titleKey))
        , m_defaultTitle(std::move(defaultTitle))
        , m_folder(std::move(folder))
        , m_pathKey(std::move(pathKey))
    {
    }

    std::string defaultTitle() const override;
    bool isAvailable() const override;
    // All four share one menu position.
    double defaultDockedNumber() const override { return 7; }
    // The folder under the path key, and "deleteIconAssetsName". Without a resource bundle there is no folder and
    // the path key is left out, so the tool shows an empty menu.
    Value optionalInfo() const override;

    const std::string& pathKey() const { return m_pathKey; }
    // "<bundle path>/<class name>/<folder>"; nothing when the resource bundle is missing.
    std::optional<std::string> defaultPath() const;

private:
    std::string m_titleKey;
    std::string m_defaultTitle;
    std::string m_folder;
    std::string m_pathKey;
};
