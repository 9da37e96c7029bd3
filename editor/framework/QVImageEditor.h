#pragma once

#include "platform/uikit/UIViewController.h"

#include <memory>

class QVImageEditor;
class QVImageEditorTheme;
class QVImageToolInfo;
class UIBarButtonItem;
class UIImage;
class UIImageView;

// Receives the end of an editing. Both methods are optional: where the editor behaves differently when a delegate
// does not answer (it then dismisses itself), the delegate says whether it answers. A delegate that answers is
// expected to dismiss the editor itself.
class QVImageEditorDelegate {
public:
    virtual ~QVImageEditorDelegate() = default;

    // Done: the working image (every OK-ed result applied, scale 1, orientation up) and the tapped bar item.
    virtual bool answersDidFinishEditting() const { return false; }
    virtual void imageEditorDidFinishEdittingWithImage(const std::shared_ptr<QVImageEditor>& /*editor*/,
        const std::shared_ptr<UIImage>& /*image*/, const std::shared_ptr<UIBarButtonItem>& /*sender*/)
    {
    }

    // Cancel.
    virtual bool answersDidCancel() const { return false; }
    virtual void imageEditorDidCancel(const std::shared_ptr<QVImageEditor>& /*editor*/) { }
};

// The editor's public face. Its creators answer the private view controller that does the work; the facade itself
// only carries the delegate.
class QVImageEditor : public UIViewController {
    QV_OBJECT(QVImageEditor, UIViewController)
public:
    // An editor with no image and no delegate.
    static std::shared_ptr<QVImageEditor> create();
    // The host integration's way in: the editor works on a deep copy of `image` (scale 1, orientation up); a null
    // image leaves the editor empty.
    static std::shared_ptr<QVImageEditor> initWithImage(
        const std::shared_ptr<UIImage>& image, std::weak_ptr<QVImageEditorDelegate> delegate = {});
    static std::shared_ptr<QVImageEditor> initWithDelegate(std::weak_ptr<QVImageEditorDelegate> delegate);

    // Embedded presentation over a host image view; the facade does nothing.
    virtual void showInViewController(
        const std::shared_ptr<UIViewController>& /*controller*/, const std::shared_ptr<UIImageView>& /*imageView*/)
    {
    }

    // Always the shared theme.
    std::shared_ptr<QVImageEditorTheme> theme() const;
    // Held weakly: whoever presents the editor owns the delegate.
    std::shared_ptr<QVImageEditorDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QVImageEditorDelegate> delegate) { m_delegate = std::move(delegate); }
    // The root of the tool tree; the host switches tools off through it before the editor is shown.
    virtual std::shared_ptr<QVImageToolInfo> toolInfo() const { return nullptr; }

private:
    std::weak_ptr<QVImageEditorDelegate> m_delegate;
};
