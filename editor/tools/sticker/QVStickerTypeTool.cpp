/*
 * Offers the images of a folder as tiles, places tapped ones on a working view that covers the
 * photo, and paints that view's layers onto the photo. setup makes the working view and the strip,
 * and cleanup takes both away. Subclasses decide through two overrides which view class a tap
 * creates and where the active sticker is recorded.
 */
#include "editor/tools/sticker/QVStickerTypeTool.h"

#include "editor/framework/LayerComposition.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/ToolMenuStrip.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/framework/UIView+QVImageToolInfo.h"
#include "editor/tools/sticker/QVStickerTypeToolClass.h"
#include "editor/tools/sticker/QVStickerTypeView.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"

#include <algorithm>

void QVStickerTypeTool::setup()
{
    auto editor = this->editor();
    if (!editor || !editor->isViewLoaded())
        return;
    auto imageView = editor->imageView();
    // Kept for the final render, which paints the stickers over this image.
    m_originalImage = imageView ? imageView->image() : nullptr;
    editor->fixZoomScaleWithAnimated(true);

    m_menuScroll = qv::makeToolMenuStrip(*editor);

    auto root = editor->view();
    CGRect frame = CGRectZero;
    // The image view's frame is in its superview's coordinates, so it is converted from there to
    // lie over the photo in the root view. Without an image view the frame stays empty.
    if (imageView)
        frame = root->convertRectFromView(imageView->frame(), imageView->superview().get());
    m_workingView = std::make_shared<UIView>(frame);
    // Cuts stickers off at the edge of the photo area.
    m_workingView->setClipsToBounds(true);
    m_workingView->setBackgroundColor(nullptr);
    root->addSubview(m_workingView);

    if (!m_menuScroll)
        return;
    setMenu();
    qv::slideToolMenuStripIn(*m_menuScroll, *editor);
}

void QVStickerTypeTool::cleanup()
{
    auto editor = this->editor();
    if (editor)
        editor->resetZoomScaleWithAnimated(true);
    if (m_workingView)
        m_workingView->removeFromSuperview();
    // The stickers left with the working view; the class must not keep one of them alive.
    setActiveStickerTypeView(nullptr);
    qv::slideToolMenuStripOutAndRemove(m_menuScroll, editor);
}

std::optional<std::string> QVStickerTypeTool::stickerFolder() const
{
    auto cls = metaclass<QVStickerTypeToolClass>(getClass());
    if (!cls)
        return std::nullopt;
    // A path in the tool's own options wins over the class default.
    if (auto info = toolInfo()) {
        if (auto path = info->optionalInfo()[cls->pathKey()].asString())
            return path;
    }
    return cls->defaultPath();
}

void QVStickerTypeTool::setMenu()
{
    if (!m_menuScroll)
        return;
    auto self = sharedAs<QVStickerTypeTool>();
    const CGFloat height = m_menuScroll->frame().size.height;
    CGFloat x = 0;
    if (auto folder = stickerFolder()) {
        for (const auto& entry : qv::contentsOfDirectory(*folder)) {
            const std::string filePath = *folder + "/" + entry;
            auto image = UIImage::imageWithContentsOfFile(filePath);
            // A file that does not load as an image leaves no gap, because x moves on only after a
            // tile is added. Three good files sit at 0, 1 and 2 tile widths, and the content
            // becomes 3 wide.
            if (!image)
                continue;
            auto tile = QVImageEditorTheme::menuItemWithFrame(
                CGRectMake(x, 0, kTileWidth, height), self, &QVStickerTypeTool::tappedPanel, nullptr);
            tile->setIconImage(aspectFitQuillora(image, CGSizeMake(kIconSide, kIconSide)));
            // The tile carries the path, so that a tap can load the image again at full size; the
            // icon is only a shrunk copy.
            Value info = Value::dictionary();
            info.set("filePath", filePath);
            setUserInfo(*tile, std::move(info));
            m_menuScroll->addSubview(tile);
            x += kTileWidth;
        }
    }
    qv::setToolMenuStripContentWidth(*m_menuScroll, x);
}

void QVStickerTypeTool::tappedPanel(UIGestureRecognizer& sender)
{
    auto tile = sender.view();
    if (!tile)
        return;
    auto filePath = userInfo(*tile)["filePath"].asString();
    // A tile without a path, or a tap with no working view, only blinks.
    if (filePath && m_workingView) {
        auto view = makeStickerView();
        view->initWithImage(UIImage::imageWithContentsOfFile(*filePath), this);
        const CGSize working = m_workingView->bounds().size;
        const CGSize size = view->frame().size;
        // The smaller ratio keeps the sticker within half of both sides. For a 300 x 400 area and
        // a 200 x 100 sticker the ratios are 0.75 and 2, so 0.75 shows it at 150 x 75.
        view->setScale(std::min(working.width * 0.5 / size.width, working.height * 0.5 / size.height));
        view->setCenter(CGPointMake(working.width / 2, working.height / 2));
        m_workingView->addSubview(view);
        // The newest sticker becomes the active one.
        setActiveStickerTypeView(view);
    }
    tile->setAlpha(0.2);
    // The block holds the tile by shared pointer, so it stays alive until the block is released.
    UIView::animateWithDuration(0.3, [tile] { tile->setAlpha(1.0); });
}

std::shared_ptr<UIImage> QVStickerTypeTool::buildImage(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<CALayer>& stickers, CGFloat workingWidth)
{
    // Uses no member state, so the worker can call it without the tool.
    return qv::paintLayersOverImage(image, stickers, workingWidth);
}

std::shared_ptr<UIImage> QVStickerTypeTool::buildImage(const std::shared_ptr<UIImage>& image)
{
    // Reads the live working view and paints in the same call, unlike the background render below.
    auto picture = qv::takeWorkingViewPicture(m_workingView.get(), image);
    return buildImage(image, picture.layers, picture.width);
}

void QVStickerTypeTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    // Done before the copy is taken, so the layers are copied with no sticker active.
    setActiveStickerTypeView(nullptr);
    // The worker paints a copy of the stickers as they stand now, never the live views of the main thread, drawn
    // again at the photo's size.
    auto picture = qv::takeWorkingViewPicture(m_workingView.get(), m_originalImage);
    m_finalRender.execute(
        std::move(completionBlock),
        [image = m_originalImage, picture] { return buildImage(image, picture.layers, picture.width); },
        QVFinalRender::Indicator::none());
}
