/*
 * Shows one of two images, normal or highlighted, as the contents of the view's layer. The setters
 * and the image constructor store their values and then call updateContents, which alone picks the
 * image and touches the layer. It remembers the image last shown to avoid repeated work.
 */
#include "platform/uikit/UIImageView.h"

#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

#include <sstream>

namespace {

// Layer contents carry no orientation: a turned or mirrored image is drawn upright once, when it is set.
CGImageRef uprightImage(const UIImage& image)
{
    // An upright image is used as it is, and one without a bitmap has nothing to redraw.
    if (image.imageOrientation() == UIImageOrientation::Up || !image.CGImage())
        return image.CGImage();
    CGSize size = image.size();
    // Drawing at the image's own scale keeps its resolution: 100 by 50 points at scale 2 becomes
    // 200 by 100 pixels.
    UIGraphicsBeginImageContextWithOptions(size, false, image.scale());
    image.drawInRect(CGRectMake(0, 0, size.width, size.height));
    auto upright = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return upright ? upright->CGImage() : CGImageRef {};
}

} // namespace

UIImageView::UIImageView()
    : UIImageView(CGRectZero)
{
}

UIImageView::UIImageView(CGRect frame)
    : UIView(frame)
{
}

// The base class is initialised first, so the size is read before the image is moved into its
// member.
UIImageView::UIImageView(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> highlightedImage)
    : UIView(image ? CGRect { CGPointZero, image->size() } : CGRectZero)
    , m_image(std::move(image))
    , m_highlightedImage(std::move(highlightedImage))
{
    updateContents();
}

void UIImageView::setImage(std::shared_ptr<UIImage> image)
{
    m_image = std::move(image);
    updateContents();
}

void UIImageView::setHighlightedImage(std::shared_ptr<UIImage> image)
{
    m_highlightedImage = std::move(image);
    updateContents();
}

void UIImageView::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateContents();
}

void UIImageView::updateContents()
{
    // Highlighting without a highlighted image falls back to the normal one.
    const auto& shown = m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
    // Compares pointers, so setting the same image object again does not redraw it.
    if (shown == m_shownImage)
        return;
    m_shownImage = shown;
    if (!shown) {
        layer()->setContents({});
        return;
    }
    // The layer needs a positive scale, so zero or less becomes 1.
    layer()->setContentsScale(shown->scale() > 0 ? shown->scale() : 1);
    layer()->setContents(uprightImage(*shown));
}

CGSize UIImageView::sizeThatFits(CGSize) const { return m_image ? m_image->size() : CGSizeZero; }

// -1 on both axes is UIKit's value for no intrinsic size. As in sizeThatFits, the highlighted
// image has no influence.
CGSize UIImageView::intrinsicContentSize() const { return m_image ? m_image->size() : CGSize { -1, -1 }; }

// A 40 by 30 image at the origin gives <UIImageView frame = (0 0; 40 30); image = 40x30>.
std::string UIImageView::description() const
{
    std::ostringstream out;
    CGRect f = frame();
    out << "<UIImageView frame = (" << f.origin.x << " " << f.origin.y << "; " << f.size.width << " " << f.size.height
        << ")";
    if (m_image)
        out << "; image = " << m_image->size().width << "x" << m_image->size().height;
    out << ">";
    return out.str();
}
