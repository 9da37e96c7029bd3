#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class NSBundle;
class QVImageToolInfo;
class QVToolbarMenuItem;
class UIActivityIndicatorView;
class UIColor;
class UIFont;
class UIGestureRecognizer;
class UIImage;

// Lets a host supply its own busy indicator. Nothing in the system sets one.
class QVImageEditorThemeDelegate {
public:
    virtual ~QVImageEditorThemeDelegate() = default;
    // Null means the delegate does not answer: the theme makes its own indicator.
    virtual std::shared_ptr<UIActivityIndicatorView> imageEditorThemeActivityIndicatorView() { return nullptr; }
};

// The editor's shared theme: colours, font and resource bundle, and the resource and text lookups every screen of
// the editor uses.
class QVImageEditorTheme : public NSObject {
    QV_OBJECT(QVImageEditorTheme, NSObject)
    struct Token { };

public:
    // The one instance of the process, made on first use.
    static std::shared_ptr<QVImageEditorTheme> theme();
    // Makes the shared instance while there is none; afterwards answers null, so a second theme never exists.
    static std::shared_ptr<QVImageEditorTheme> alloc();
    // Only alloc() can make one.
    explicit QVImageEditorTheme(Token);
    std::shared_ptr<QVImageEditorTheme> copy() { return sharedAs<QVImageEditorTheme>(); }

    std::shared_ptr<QVImageEditorThemeDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QVImageEditorThemeDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::string& bundleName() const { return m_bundleName; }
    void setBundleName(std::string name) { m_bundleName = std::move(name); }
    const std::shared_ptr<UIColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::shared_ptr<UIColor> color) { m_backgroundColor = std::move(color); }
    const std::shared_ptr<UIColor>& toolbarColor() const { return m_toolbarColor; }
    void setToolbarColor(std::shared_ptr<UIColor> color) { m_toolbarColor = std::move(color); }
    const std::string& toolIconColor() const { return m_toolIconColor; }
    void setToolIconColor(std::string color) { m_toolIconColor = std::move(color); }
    const std::shared_ptr<UIColor>& toolbarTextColor() const { return m_toolbarTextColor; }
    void setToolbarTextColor(std::shared_ptr<UIColor> color) { m_toolbarTextColor = std::move(color); }
    const std::shared_ptr<UIColor>& toolbarSelectedButtonColor() const { return m_toolbarSelectedButtonColor; }
    void setToolbarSelectedButtonColor(std::shared_ptr<UIColor> color)
    {
        m_toolbarSelectedButtonColor = std::move(color);
    }
    const std::shared_ptr<UIFont>& toolbarTextFont() const { return m_toolbarTextFont; }
    void setToolbarTextFont(std::shared_ptr<UIFont> font) { m_toolbarTextFont = std::move(font); }

    // The shared theme's values, for the screens that read them.
    static std::string sharedBundleName();
    static std::shared_ptr<UIColor> sharedBackgroundColor();
    static std::shared_ptr<UIColor> sharedToolbarColor();
    static std::shared_ptr<UIColor> sharedToolbarTextColor();
    static std::shared_ptr<UIColor> sharedToolbarSelectedButtonColor();
    static std::shared_ptr<UIFont> sharedToolbarTextFont();

    // A new busy indicator, not animating and in no view: the delegate's when it answers, else an 80-point dark
    // rounded square with the large white spinner.
    static std::shared_ptr<UIActivityIndicatorView> indicatorView();
    // A new menu tile for `toolInfo` (may be null) whose taps call `action` while `target` lives.
    static std::shared_ptr<QVToolbarMenuItem> menuItemWithFrame(CGRect frame, const std::weak_ptr<NSObject>& target,
        std::function<void(UIGestureRecognizer&)> action, const std::shared_ptr<QVImageToolInfo>& toolInfo);
    template<class T>
    static std::shared_ptr<QVToolbarMenuItem> menuItemWithFrame(CGRect frame, const std::shared_ptr<T>& target,
        void (T::*method)(UIGestureRecognizer&), const std::shared_ptr<QVImageToolInfo>& toolInfo)
    {
        std::weak_ptr<T> weak = target;
        return menuItemWithFrame(
            frame, std::weak_ptr<NSObject>(target),
            [weak, method](UIGestureRecognizer& recognizer) {
                if (auto strong = weak.lock())
                    ((*strong).*method)(recognizer);
            },
            toolInfo);
    }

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

private:
    std::weak_ptr<QVImageEditorThemeDelegate> m_delegate;
    std::string m_bundleName;
    std::shared_ptr<UIColor> m_backgroundColor;
    std::shared_ptr<UIColor> m_toolbarColor;
    std::string m_toolIconColor;
    std::shared_ptr<UIColor> m_toolbarTextColor;
    std::shared_ptr<UIColor> m_toolbarSelectedButtonColor;
    std::shared_ptr<UIFont> m_toolbarTextFont;
};
