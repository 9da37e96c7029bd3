#pragma once

#include "editor/framework/QVImageEditor.h"
#include "platform/uikit/UIActivity.h"

#include <memory>
#include <string>

class NSURL;
class UIImage;

// The editing activity every share sheet of a host carries: for an image, or a local image file, it hands the
// sheet an editor with the tools the preferences allow (read afresh each time), saves the result to the album
// "Quillora8" when the album option is on, and offers it in a new share sheet with the open-in activity. The
// activity ends when that sheet ends, however it ends, or when the editing is cancelled.
//
// Only local files are read: a remote URL among the items is passed over as if it were no URL.
class QuilloraActivity : public UIActivity, public QVImageEditorDelegate {
    QV_OBJECT(QuilloraActivity, UIActivity)
public:
    QuilloraActivity() = default;

    static constexpr const char* kActivityType = "com.ovantrex.Quillora";
    static constexpr const char* kAlbumName = "Quillora8";

    std::string activityType() const override { return kActivityType; }
    std::string activityTitle() const override;
    std::shared_ptr<UIImage> activityImage() const override;
    bool canPerformWithActivityItems(const UIActivityItems& items) override;
    void prepareWithActivityItems(const UIActivityItems& items) override;
    std::shared_ptr<UIViewController> activityViewController() override;
    static std::string UTIForURL(const std::shared_ptr<NSURL>& url);

    const std::shared_ptr<UIImage>& sharedImage() const { return m_sharedImage; }
    const std::shared_ptr<QVImageEditor>& imageEditor() const { return m_imageEditor; }
    // The sheet shown after a finished edit, while it is up.
    std::shared_ptr<UIViewController> resultSheet() const { return m_resultSheet.lock(); }

    bool answersDidFinishEditting() const override { return true; }
    void imageEditorDidFinishEdittingWithImage(const std::shared_ptr<QVImageEditor>& editor,
        const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIBarButtonItem>& sender) override;
    bool answersDidCancel() const override { return true; }
    void imageEditorDidCancel(const std::shared_ptr<QVImageEditor>& editor) override;

private:
    void presentResultSheet(const std::shared_ptr<UIImage>& image);

    std::shared_ptr<UIImage> m_sharedImage;
    std::string m_imagePath;
    std::shared_ptr<QVImageEditor> m_imageEditor;
    std::weak_ptr<UIViewController> m_resultSheet;
};
