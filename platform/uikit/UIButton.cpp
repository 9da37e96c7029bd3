/*
 * Implements a button that keeps titles, colours and images per control state and shows them
 * through a label and image views. A content setter or a state or tint change ends in
 * updateAppearance(), which resolves the values for the current state, pushes them into the
 * subviews and asks for layout. Layout then insets the bounds to a content rectangle and places
 * image and title in it as one row. Subviews can be attached only once a shared_ptr owns the
 * button, so attaching is retried from several places.
 */
#include "platform/uikit/UIButton.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr CGFloat kTitleFontSize = 15;
// A system button's content while the finger is on it.
constexpr CGFloat kSystemHighlightedAlpha = 0.2;
// A custom button's image while highlighted: darkened by this much black.
constexpr CGFloat kHighlightDarkening = 0.3;
constexpr CGFloat kDisabledImageAlpha = 0.5;

// The image redrawn at its own size and scale with `paint` applied over it.
std::shared_ptr<UIImage> redrawn(const UIImage& image, CGBlendMode mode, const std::shared_ptr<UIColor>& color)
{
    // An image without area, or a missing colour, gives null, and the caller has to supply a
    // substitute.
    CGSize size = image.size();
    if (size.width <= 0 || size.height <= 0 || !color)
        return nullptr;
    UIGraphicsBeginImageContextWithOptions(size, false, image.scale());
    auto context = UIGraphicsGetCurrentContext();
    if (context) {
        CGRect rect = CGRectMake(0, 0, size.width, size.height);
        image.drawInRect(rect);
        // Set after the image is drawn, so that only the fill is blended. SourceIn replaces the
        // image's colours and keeps its alpha; SourceAtop lays the colour over the image where it
        // has coverage. Either way transparent pixels stay transparent.
        CGContextSetBlendMode(context, mode);
        CGContextSetFillColorWithColor(context, color->CGColor());
        CGContextFillRect(context, rect);
    }
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    // Runs even when no context was obtained, so each begin is matched by an end, and only after
    // the result has been read.
    UIGraphicsEndImageContext();
    return result;
}

// Shift that a part's insets cause under the given alignment. Left and right aligned parts heed
// only the inset on their own side; a centred part moves by half the difference, so left 10 and
// right 4 shift it by 3. Fill moves by the left inset, and moved() takes care of the width.
CGFloat alignedOffset(UIControlContentHorizontalAlignment alignment, const UIEdgeInsets& insets)
{
    switch (alignment) {
    case UIControlContentHorizontalAlignment::Left:
        return insets.left;
    case UIControlContentHorizontalAlignment::Right:
        return -insets.right;
    case UIControlContentHorizontalAlignment::Center:
        return (insets.left - insets.right) / 2;
    case UIControlContentHorizontalAlignment::Fill:
        return insets.left;
    }
    return 0;
}

// The vertical twin: a positive result moves down, so a bottom inset counts as negative.
CGFloat alignedOffset(UIControlContentVerticalAlignment alignment, const UIEdgeInsets& insets)
{
    switch (alignment) {
    case UIControlContentVerticalAlignment::Top:
        return insets.top;
    case UIControlContentVerticalAlignment::Bottom:
        return -insets.bottom;
    case UIControlContentVerticalAlignment::Center:
        return (insets.top - insets.bottom) / 2;
    case UIControlContentVerticalAlignment::Fill:
        return insets.top;
    }
    return 0;
}

// Applies a part's own insets after the row has been placed. Only Fill changes the size: a width
// of 100 with insets 10 and 4 becomes 86, starting 10 further right. The clamp keeps large insets
// from producing a negative size.
CGRect moved(
    CGRect rect, const UIEdgeInsets& insets, UIControlContentHorizontalAlignment h, UIControlContentVerticalAlignment v)
{
    rect.origin.x += alignedOffset(h, insets);
    rect.origin.y += alignedOffset(v, insets);
    if (h == UIControlContentHorizontalAlignment::Fill)
        rect.size.width = std::max<CGFloat>(0, rect.size.width - insets.left - insets.right);
    if (v == UIControlContentVerticalAlignment::Fill)
        rect.size.height = std::max<CGFloat>(0, rect.size.height - insets.top - insets.bottom);
    return rect;
}

bool hasArea(CGSize size) { return size.width > 0 && size.height > 0; }

} // namespace

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type)
{
    return std::make_shared<UIButton>(CGRectZero, type);
}

UIButton::UIButton()
    : UIButton(CGRectZero)
{
}

UIButton::UIButton(CGRect frame)
    : UIButton(frame, UIButtonType::Custom)
{
}

UIButton::UIButton(CGRect frame, UIButtonType type)
    : UIControl(frame)
    , m_type(type)
    , m_titleLabel(std::make_shared<UILabel>())
    , m_imageView(std::make_shared<UIImageView>())
{
    m_titleLabel->setFont(UIFont::systemFontOfSize(kTitleFontSize));
    m_titleLabel->setTextAlignment(NSTextAlignment::Center);
    m_titleLabel->setBackgroundColor(UIColor::clearColor());
    // Both parts start hidden, and updateAppearance() reveals them once there is something to
    // show.
    m_titleLabel->setHidden(true);
    m_imageView->setHidden(true);
    updateAppearance();
}

// Per-state content

void UIButton::setTitle(std::optional<std::string> title, uint32_t state)
{
    // Passing no title removes the entry, so the state falls back to the normal title. An empty
    // string is stored instead and hides the title for that state, because the lookup finds it and
    // stops.
    if (title)
        m_titles[state] = std::move(*title);
    else
        m_titles.erase(state);
    updateAppearance();
}

void UIButton::setTitleColor(std::shared_ptr<UIColor> color, uint32_t state)
{
    if (color)
        m_titleColors[state] = std::move(color);
    else
        m_titleColors.erase(state);
    updateAppearance();
}

void UIButton::setImage(std::shared_ptr<UIImage> image, uint32_t state)
{
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    updateAppearance();
}

void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, uint32_t state)
{
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
    updateAppearance();
}

std::optional<std::string> UIButton::titleForState(uint32_t state) const
{
    // States are matched as whole values, not bit by bit: a combination of two states without an
    // entry of its own goes straight to the normal title, even if one of the two has an entry.
    if (auto it = m_titles.find(state); it != m_titles.end())
        return it->second;
    if (auto it = m_titles.find(UIControlStateNormal); it != m_titles.end())
        return it->second;
    return std::nullopt;
}

std::shared_ptr<UIColor> UIButton::titleColorForState(uint32_t state) const
{
    return valueForState(m_titleColors, state);
}

std::shared_ptr<UIImage> UIButton::imageForState(uint32_t state) const { return valueForState(m_images, state); }

std::shared_ptr<UIImage> UIButton::backgroundImageForState(uint32_t state) const
{
    return valueForState(m_backgroundImages, state);
}

std::shared_ptr<UIColor> UIButton::currentTitleColor() const
{
    // A colour found for the state wins over the defaults below. Without one a custom button is
    // white whether enabled or not, while a system button is grey when disabled and otherwise
    // takes the tint.
    if (auto color = titleColorForState(state()))
        return color;
    if (m_type == UIButtonType::Custom)
        return UIColor::whiteColor();
    if (!isEnabled())
        return UIColor::colorWithWhite(0.56, 1);
    return tintColor();
}

// Options

void UIButton::setContentEdgeInsets(UIEdgeInsets insets)
{
    m_contentEdgeInsets = insets;
    // Insets affect only frames, so a layout pass is enough and the images need not be resolved
    // again.
    setNeedsLayout();
}

void UIButton::setTitleEdgeInsets(UIEdgeInsets insets)
{
    m_titleEdgeInsets = insets;
    setNeedsLayout();
}

void UIButton::setImageEdgeInsets(UIEdgeInsets insets)
{
    m_imageEdgeInsets = insets;
    setNeedsLayout();
}

void UIButton::setAdjustsImageWhenHighlighted(bool adjusts)
{
    m_adjustsImageWhenHighlighted = adjusts;
    updateAppearance();
}

void UIButton::setAdjustsImageWhenDisabled(bool adjusts)
{
    m_adjustsImageWhenDisabled = adjusts;
    updateAppearance();
}

void UIButton::stateDidChange() { updateAppearance(); }

// The default title colour and the template image of a system button both come from tintColor(),
// so a new tint needs the full refresh.
void UIButton::tintColorDidChange() { updateAppearance(); }

// Appearance

std::shared_ptr<UIImage> UIButton::displayedImage()
{
    auto image = currentImage();
    if (!image)
        return nullptr;
    // Tinting and darkening exclude each other: a custom button has no tint here, and the others
    // are not darkened. An image set for exactly the current state is shown as given, since it
    // already expresses the highlight.
    std::shared_ptr<UIColor> tint = m_type == UIButtonType::Custom ? nullptr : tintColor();
    bool darken = m_type == UIButtonType::Custom && isHighlighted() && m_adjustsImageWhenHighlighted
        && !m_images.contains(state());
    if (!tint && !darken)
        return image;
    // One derived image is cached, because redrawing on each refresh would be costly. The source
    // is compared by pointer and the tint by value, so an equal colour in a new object still hits
    // the cache.
    bool same = m_derivedSource == image && m_derivedDarkened == darken
        && (m_derivedTint == tint || (m_derivedTint && tint && m_derivedTint->isEqual(tint)));
    if (!same) {
        m_derivedSource = image;
        m_derivedTint = tint;
        m_derivedDarkened = darken;
        // A system button paints its image as a template in the tint colour.
        m_derivedImage = tint
            ? redrawn(*image, CGBlendMode::SourceIn, tint)
            : redrawn(*image, CGBlendMode::SourceAtop, UIColor::colorWithWhite(0, kHighlightDarkening));
        // A failed redraw falls back to the source image, which is cached too, so the attempt is
        // not repeated until an input changes.
        if (!m_derivedImage)
            m_derivedImage = image;
    }
    return m_derivedImage;
}

void UIButton::updateAppearance()
{
    uint32_t current = state();
    auto title = titleForState(current);
    m_titleLabel->setText(title.value_or(std::string {}));
    m_titleLabel->setTextColor(currentTitleColor());
    // Hidden for an empty title as well as a missing one.
    m_titleLabel->setHidden(!title || title->empty());

    auto image = displayedImage();
    m_imageView->setImage(image);
    m_imageView->setHidden(!image);

    CGFloat contentAlpha = 1;
    bool systemDim = m_type != UIButtonType::Custom && isHighlighted();
    if (systemDim)
        contentAlpha = kSystemHighlightedAlpha;
    // Dimming applies only where the state has no entry of its own; a title colour set for the
    // highlighted state is shown at full strength.
    m_titleLabel->setAlpha(systemDim && !m_titleColors.contains(current) ? contentAlpha : 1);
    CGFloat imageAlpha = systemDim && !m_images.contains(current) ? contentAlpha : 1;
    // Multiplied rather than assigned, so that both effects can combine: 0.2 for the highlight
    // times 0.5 for disabled gives 0.1.
    if (!isEnabled() && m_adjustsImageWhenDisabled && !m_images.contains(current))
        imageAlpha *= kDisabledImageAlpha;
    m_imageView->setAlpha(imageAlpha);

    auto background = currentBackgroundImage();
    // The background view is created on first need and then kept; a state without a background
    // only hides it.
    if (background && !m_backgroundView)
        m_backgroundView = std::make_shared<UIImageView>();
    if (m_backgroundView) {
        m_backgroundView->setImage(background);
        m_backgroundView->setHidden(!background);
    }
    attachSubviews();
    // A new title or image may have another size, so the row has to be placed again.
    setNeedsLayout();
}

void UIButton::attachSubviews()
{
    // While the constructor runs, no shared_ptr owns the button and weak_from_this() is expired.
    // Later updates, the titleLabel() and imageView() accessors and layoutSubviews() call this
    // again and do the attaching then.
    if (weak_from_this().expired())
        return;
    // Index 0 puts the background beneath the other subviews even when it is created long after
    // them. The superview checks make repeated calls harmless and bring back a part that was moved
    // elsewhere.
    if (m_backgroundView && m_backgroundView->superview().get() != this)
        insertSubviewAtIndex(m_backgroundView, 0);
    if (m_imageView->superview().get() != this)
        addSubview(m_imageView);
    if (m_titleLabel->superview().get() != this)
        addSubview(m_titleLabel);
}

const std::shared_ptr<UILabel>& UIButton::titleLabel() const
{
    // Attaching first means a caller who reaches for the label right after creation gets one that
    // already sits in the button.
    const_cast<UIButton*>(this)->attachSubviews();
    return m_titleLabel;
}

const std::shared_ptr<UIImageView>& UIButton::imageView() const
{
    const_cast<UIButton*>(this)->attachSubviews();
    return m_imageView;
}

// Layout

CGRect UIButton::backgroundRectForBounds(CGRect bounds) const { return bounds; }

CGRect UIButton::contentRectForBounds(CGRect bounds) const
{
    return UIEdgeInsetsInsetRect(bounds, m_contentEdgeInsets);
}

CGSize UIButton::imageSize(CGSize limit) const
{
    auto image = currentImage();
    if (!image)
        return CGSizeZero;
    CGSize size = image->size();
    if (!hasArea(size))
        return CGSizeZero;
    // An image larger than the content rectangle shrinks to fit it, keeping its shape.
    if (limit.width >= 0 && limit.height >= 0 && (size.width > limit.width || size.height > limit.height)) {
        // The smaller ratio fits both sides: a 40 by 20 image in a 20 by 20 rectangle gets scale
        // 0.5 and becomes 20 by 10. Smaller images are not enlarged, and a negative limit skips
        // the scaling.
        CGFloat scale = std::min(limit.width / size.width, limit.height / size.height);
        size = { size.width * scale, size.height * scale };
    }
    return size;
}

CGSize UIButton::titleSize(CGSize limit) const
{
    auto title = currentTitle();
    if (!title || title->empty())
        return CGSizeZero;
    CGSize size = m_titleLabel->sizeThatFits(CGSizeMake(std::max<CGFloat>(limit.width, 0), limit.height));
    // Caps the label's own measurement, so a long title cannot claim more than the room it was
    // offered.
    if (limit.width >= 0)
        size.width = std::min(size.width, limit.width);
    return size;
}

// Places image and title side by side, image first, and returns both frames. The image takes its
// room before the title is measured against the rest. In a 100 by 40 content rectangle at the
// origin, a centred 20 by 20 image and a 50 by 18 title total 70, so x starts at 15: the image
// lands at (15, 10) and the title at (35, 11).
UIButton::RowLayout UIButton::layoutRow(CGRect content) const
{
    auto h = contentHorizontalAlignment();
    auto v = contentVerticalAlignment();
    CGSize image = imageSize(content.size);
    CGSize title = titleSize(CGSizeMake(content.size.width - image.width, content.size.height));
    if (h == UIControlContentHorizontalAlignment::Fill)
        title.width = std::max<CGFloat>(0, content.size.width - image.width);
    if (v == UIControlContentVerticalAlignment::Fill) {
        // Vertical Fill stretches the height alone and leaves the width, so an image may lose its
        // proportions. A part without area stays at height 0.
        image.height = hasArea(image) ? content.size.height : 0;
        title.height = hasArea(title) ? content.size.height : 0;
    }

    CGFloat total = image.width + title.width;
    CGFloat x = content.origin.x;
    if (h == UIControlContentHorizontalAlignment::Center)
        x += (content.size.width - total) / 2;
    else if (h == UIControlContentHorizontalAlignment::Right)
        x += content.size.width - total;
    auto top = [&](CGFloat height) {
        switch (v) {
        case UIControlContentVerticalAlignment::Top:
        case UIControlContentVerticalAlignment::Fill:
            return content.origin.y;
        case UIControlContentVerticalAlignment::Bottom:
            return content.origin.y + content.size.height - height;
        case UIControlContentVerticalAlignment::Center:
            break;
        }
        return content.origin.y + (content.size.height - height) / 2;
    };
    RowLayout row;
    // Each part is moved by its own insets after the row is fixed, so shifting the image does not
    // push the title along.
    row.image = moved(CGRectMake(x, top(image.height), image.width, image.height), m_imageEdgeInsets, h, v);
    row.title
        = moved(CGRectMake(x + image.width, top(title.height), title.width, title.height), m_titleEdgeInsets, h, v);
    return row;
}

CGRect UIButton::titleRectForContentRect(CGRect contentRect) const { return layoutRow(contentRect).title; }
CGRect UIButton::imageRectForContentRect(CGRect contentRect) const { return layoutRow(contentRect).image; }

void UIButton::layoutSubviews()
{
    // A button untouched since construction has no subviews yet, so they are attached before
    // frames are set.
    attachSubviews();
    CGRect bounds = this->bounds();
    // The background gets the full bounds; the content insets narrow only the image and title.
    if (m_backgroundView)
        m_backgroundView->setFrame(backgroundRectForBounds(bounds));
    CGRect content = contentRectForBounds(bounds);
    m_imageView->setFrame(imageRectForContentRect(content));
    m_titleLabel->setFrame(titleRectForContentRect(content));
}

CGSize UIButton::sizeThatFits(CGSize) const
{
    // Large enough to leave ordinary images unscaled and titles uncapped, so natural sizes are
    // measured. The size passed in is ignored.
    constexpr CGFloat kUnlimited = 1e6;
    CGSize image = imageSize({ kUnlimited, kUnlimited });
    CGSize title = titleSize({ kUnlimited, kUnlimited });
    CGSize size { image.width + title.width, std::max(image.height, title.height) };
    // The background sets a minimum before the content insets are added: a background 100 wide
    // with insets of 5 on both sides gives 110. Image and title insets do not count.
    if (auto background = currentBackgroundImage()) {
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    size.width += m_contentEdgeInsets.left + m_contentEdgeInsets.right;
    size.height += m_contentEdgeInsets.top + m_contentEdgeInsets.bottom;
    // Rounded up so that a fractional text width is not cut short, as 80.4 becomes 81; the clamp
    // covers negative insets that exceed the content.
    return { std::ceil(std::max<CGFloat>(size.width, 0)), std::ceil(std::max<CGFloat>(size.height, 0)) };
}

CGSize UIButton::intrinsicContentSize() const { return sizeThatFits(CGSizeZero); }

bool UIButton::allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const
{
    // The button's own single tap wins over an ancestor's single-tap recogniser.
    auto* tap = dynamic_cast<const UITapGestureRecognizer*>(&recognizer);
    // Only a recogniser for one tap with one finger is refused; double taps, two-finger taps and
    // other kinds of gesture may begin over the button.
    return !(tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1);
}

std::string UIButton::description() const
{
    std::ostringstream out;
    CGRect f = frame();
    out << "<UIButton frame = (" << f.origin.x << " " << f.origin.y << "; " << f.size.width << " " << f.size.height
        << ")";
    // The title part is left out when there is none, while an empty title still prints as a pair
    // of quotes.
    if (auto title = currentTitle())
        out << "; title = \"" << *title << "\"";
    out << ">";
    return out.str();
}
