/*
 * Builds a row's content when the cell is created and places it in layoutSubviews, which does all
 * the positioning. Most setters store a value and ask for a new layout, so a change takes effect
 * in the next pass. Selected and highlighted state meet in updateSelectionLook, which shows or
 * hides the selected background and switches the labels' colours. The cell's direct subviews stack
 * from the backgrounds through the content view and accessory up to the separator, and
 * layoutSubviews attaches any that are not yet in place.
 */
#include "platform/uikit/UITableViewCell.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>
#include <cmath>

namespace qv {

// The standard accessories, drawn rather than loaded so cells need no image resources.
class TableCellAccessoryView final : public UIView {
public:
    // The frame comes from the type alone, and drawRect places its strokes by that size, so
    // sizeFor and the drawing have to change together.
    explicit TableCellAccessoryView(UITableViewCellAccessoryType type)
        : UIView(CGRectMake(0, 0, sizeFor(type).width, sizeFor(type).height))
        , m_type(type)
    {
        setUserInteractionEnabled(false);
        // The strokes cover a small part of the box; the row's background has to show through the
        // rest.
        setOpaque(false);
    }
    // Static because the constructor calls it to build the base class, before m_type exists. The
    // 40 points of DetailDisclosureButton are the 22-point circle, a gap of 10 and the 8-point
    // chevron.
    static CGSize sizeFor(UITableViewCellAccessoryType type)
    {
        switch (type) {
        case UITableViewCellAccessoryType::DisclosureIndicator:
            return { 8, 13 };
        case UITableViewCellAccessoryType::Checkmark:
            return { 14, 11 };
        case UITableViewCellAccessoryType::DetailDisclosureButton:
            return { 40, 22 };
        case UITableViewCellAccessoryType::DetailButton:
            return { 22, 22 };
        case UITableViewCellAccessoryType::None:
            break;
        }
        return {};
    }
    UITableViewCellAccessoryType type() const { return m_type; }
    bool overridesDrawRect() const override { return true; }
    void drawRect(CGRect) override
    {
        auto c = UIGraphicsGetCurrentContext();
        if (!c)
            return;
        CGRect b = bounds();
        CGContextSetLineWidth(c, 2);
        CGContextSetLineCap(c, CGLineCap::Round);
        CGContextSetLineJoin(c, CGLineJoin::Round);
        // Draws in a column 8 points wide starting at x. In the 8 by 13 box it runs (1, 1), (7,
        // 6.5), (1, 12); the one-point inset leaves room for half of the 2-point line.
        auto chevron = [&](CGFloat x) {
            CGContextSetRGBStrokeColor(c, 0.78, 0.78, 0.8, 1);
            CGContextMoveToPoint(c, x + 1, 1);
            CGContextAddLineToPoint(c, x + 7, b.size.height / 2);
            CGContextAddLineToPoint(c, x + 1, b.size.height - 1);
            CGContextStrokePath(c);
        };
        // A 21-point circle set in by half a point keeps its 1-point outline inside the 22-point
        // box. Its centre is at x + 11, and both the stem (10 to 12) and the dot (9.75 to 12.25)
        // are centred on that.
        auto detail = [&](CGFloat x) {
            CGContextSetStrokeColorWithColor(c, tintColor()->CGColor());
            CGContextSetFillColorWithColor(c, tintColor()->CGColor());
            CGContextSetLineWidth(c, 1);
            CGContextAddEllipseInRect(c, CGRectMake(x + 0.5, 0.5, 21, 21));
            CGContextStrokePath(c);
            CGContextFillRect(c, CGRectMake(x + 10, 9, 2, 8));
            CGContextFillEllipseInRect(c, CGRectMake(x + 9.75, 5, 2.5, 2.5));
        };
        switch (m_type) {
        case UITableViewCellAccessoryType::DisclosureIndicator:
            chevron(0);
            break;
        case UITableViewCellAccessoryType::Checkmark:
            CGContextSetStrokeColorWithColor(c, tintColor()->CGColor());
            // In the 14 by 11 box the tick runs (1, 5.5), (5, 10), (13, 1).
            CGContextMoveToPoint(c, 1, b.size.height / 2);
            CGContextAddLineToPoint(c, 5, b.size.height - 1);
            CGContextAddLineToPoint(c, b.size.width - 1, 1);
            CGContextStrokePath(c);
            break;
        case UITableViewCellAccessoryType::DetailDisclosureButton:
            detail(0);
            chevron(b.size.width - 8);
            break;
        case UITableViewCellAccessoryType::DetailButton:
            detail(0);
            break;
        case UITableViewCellAccessoryType::None:
            break;
        }
    }

private:
    // Never changes once set: for another type the cell drops this view and makes a new one.
    UITableViewCellAccessoryType m_type;
};

} // namespace qv

namespace {

// Labels start hidden, and layoutSubviews reveals those that have text. The white highlighted
// colour comes into use when updateSelectionLook marks the label highlighted.
std::shared_ptr<UILabel> makeLabel(CGFloat size, std::shared_ptr<UIColor> color)
{
    auto label = std::make_shared<UILabel>();
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(std::move(color));
    label->setHighlightedTextColor(UIColor::whiteColor());
    label->setBackgroundColor(nullptr);
    label->setHidden(true);
    return label;
}

// The thickness of one device pixel in points: 0.5 at scale 2. A scale of zero or less falls back
// to 1 rather than dividing by it.
CGFloat hairline()
{
    CGFloat scale = UIScreen::mainScreen()->scale();
    return scale > 0 ? 1 / scale : 1;
}

} // namespace

UITableViewCell::UITableViewCell()
    : UITableViewCell(UITableViewCellStyle::Default, {})
{
}

// The 320-point width is a starting value; layoutSubviews works from whatever bounds the cell has
// by then.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, kDefaultHeight))
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(std::make_shared<UIView>(CGRectMake(0, 0, 320, kDefaultHeight)))
    , m_imageView(std::make_shared<UIImageView>())
    , m_separator(std::make_shared<UIView>())
{
    UIView::setBackgroundColor(UIColor::whiteColor());
    // Lets the content view follow a resize of the cell until layoutSubviews sets the exact width
    // that leaves room for the accessory.
    m_contentView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto grey = UIColor::colorWithWhite(0.56, 1);
    // Each style makes m_textLabel, which is why it is added below without a check. The default
    // style leaves m_detailTextLabel null, so code using that one has to test it.
    switch (m_style) {
    case UITableViewCellStyle::Default:
        m_textLabel = makeLabel(17, UIColor::blackColor());
        break;
    case UITableViewCellStyle::Value1:
        m_textLabel = makeLabel(17, UIColor::blackColor());
        m_detailTextLabel = makeLabel(17, grey);
        m_detailTextLabel->setTextAlignment(NSTextAlignment::Right);
        break;
    case UITableViewCellStyle::Value2:
        m_textLabel = makeLabel(12, UIColor::colorWithRed(0, 122.0 / 255, 1, 1));
        // Right-aligned so that the title ends next to the detail text, which starts 6 points
        // after the title column.
        m_textLabel->setTextAlignment(NSTextAlignment::Right);
        m_detailTextLabel = makeLabel(15, UIColor::blackColor());
        break;
    case UITableViewCellStyle::Subtitle:
        m_textLabel = makeLabel(17, UIColor::blackColor());
        m_detailTextLabel = makeLabel(12, UIColor::blackColor());
        break;
    }
    m_imageView->setHidden(true);
    // The content view already has a shared owner, so it can take its subviews here, unlike the
    // cell itself.
    m_contentView->addSubview(m_imageView);
    m_contentView->addSubview(m_textLabel);
    if (m_detailTextLabel)
        m_contentView->addSubview(m_detailTextLabel);
    m_separator->setBackgroundColor(UIColor::colorWithRed(200.0 / 255, 199.0 / 255, 204.0 / 255, 1));
    m_separator->setUserInteractionEnabled(false);
}

UITableViewCell::~UITableViewCell() = default;

// Dropping the cached view is what makes the next layout build one for the new type. While a
// custom accessory view is set, the type is just remembered and shows once that view is cleared.
void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type)
{
    if (type == m_accessoryType)
        return;
    m_accessoryType = type;
    if (m_standardAccessory) {
        m_standardAccessory->removeFromSuperview();
        m_standardAccessory.reset();
    }
    setNeedsLayout();
}

// Null brings the standard accessory back at the next layout.
void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view)
{
    if (view == m_accessoryView)
        return;
    // The caller may have moved the old view to another parent meanwhile; it is removed only if it
    // still belongs to this cell.
    if (m_accessoryView && m_accessoryView->superview().get() == this)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    setNeedsLayout();
}

// Takes effect at once: changing to None on a selected row hides its selected look.
void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style)
{
    m_selectionStyle = style;
    updateSelectionLook();
}

void UITableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    updateSelectionLook();
}

// Kept apart from m_selected, so ending a highlight on a selected row leaves it looking selected.
// The animated argument is ignored and the change is immediate.
void UITableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    updateSelectionLook();
}

void UITableViewCell::setBackgroundView(std::shared_ptr<UIView> view)
{
    if (m_backgroundView && m_backgroundView->superview().get() == this)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    setNeedsLayout();
}

// Makes the grey view on first request, hidden. Asking for it is enough to have the next layout
// attach it to the cell.
std::shared_ptr<UIView> UITableViewCell::selectedBackgroundView()
{
    if (!m_selectedBackgroundView) {
        m_selectedBackgroundView = std::make_shared<UIView>();
        m_selectedBackgroundView->setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
        m_selectedBackgroundView->setHidden(true);
    }
    return m_selectedBackgroundView;
}

// The new view gets its visibility from updateSelectionLook. After null, a row that is showing its
// selection gets a fresh grey view straight away.
void UITableViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view)
{
    if (m_selectedBackgroundView && m_selectedBackgroundView->superview().get() == this)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    updateSelectionLook();
}

void UITableViewCell::setSeparatorHidden(bool hidden)
{
    m_separatorHidden = hidden;
    m_separator->setHidden(hidden);
}

void UITableViewCell::setSeparatorColor(std::shared_ptr<UIColor> color)
{
    m_separator->setBackgroundColor(std::move(color));
}

void UITableViewCell::setSeparatorLeftInset(CGFloat inset)
{
    // Negative insets become 0, while NaN and infinity become kMargin, so the separator's frame
    // never receives a non-finite number from here.
    m_separatorLeftInset = std::isfinite(inset) ? std::max<CGFloat>(inset, 0) : kMargin;
    setNeedsLayout();
}

// Uses the virtual setters so that a subclass's overrides run too. Text, picture and accessory
// stay as they were; whoever reuses the cell has to set them again.
void UITableViewCell::prepareForReuse()
{
    setHighlighted(false);
    setSelected(false);
}

void UITableViewCell::updateSelectionLook()
{
    bool on = (m_selected || m_highlighted) && m_selectionStyle != UITableViewCellSelectionStyle::None;
    // A row that has never been selected passes by here without creating the grey view.
    if (on || m_selectedBackgroundView) {
        auto view = selectedBackgroundView();
        if (view)
            view->setHidden(!on);
    }
    // Goes through the virtual accessors, so labels supplied by a subclass are highlighted as
    // well, and either may be null.
    for (auto& label : { textLabel(), detailTextLabel() })
        if (label)
            label->setHighlighted(on);
    setNeedsLayout();
}

std::shared_ptr<UIView> UITableViewCell::makeStandardAccessory() const
{
    if (m_accessoryType == UITableViewCellAccessoryType::None)
        return nullptr;
    return std::make_shared<qv::TableCellAccessoryView>(m_accessoryType);
}

// Works from back to front and left to right: attach the backgrounds and content view, place the
// accessory, give the content the remaining width, then arrange picture and labels inside it.
// Running it again with nothing changed gives the same frames.
void UITableViewCell::layoutSubviews()
{
    CGRect b = bounds();
    CGFloat w = b.size.width, h = b.size.height;
    // Subviews need the cell's own shared pointer, so they join here rather than in the constructor.
    if (m_backgroundView) {
        if (m_backgroundView->superview().get() != this)
            insertSubviewAtIndex(m_backgroundView, 0);
        m_backgroundView->setFrame(b);
    }
    if (m_selectedBackgroundView) {
        if (m_selectedBackgroundView->superview().get() != this)
            insertSubviewAboveSubview(m_selectedBackgroundView, m_backgroundView);
        // Without a background view the selected one belongs at the very bottom, or it would cover
        // the content view.
        if (!m_backgroundView && m_selectedBackgroundView->superview().get() == this)
            sendSubviewToBack(m_selectedBackgroundView);
        m_selectedBackgroundView->setFrame(b);
    }
    if (m_contentView->superview().get() != this) {
        // The content view goes above whichever background is uppermost.
        auto below = m_selectedBackgroundView ? m_selectedBackgroundView : m_backgroundView;
        if (below)
            insertSubviewAboveSubview(m_contentView, below);
        else
            insertSubviewAtIndex(m_contentView, 0);
    }

    // Accessory on the right, the content view takes the rest.
    std::shared_ptr<UIView> accessory = m_accessoryView;
    // A custom view wins. The standard one is made on demand, kept between layouts, and discarded
    // as soon as a custom view takes its place.
    if (!accessory) {
        if (!m_standardAccessory)
            m_standardAccessory = makeStandardAccessory();
        accessory = m_standardAccessory;
    } else if (m_standardAccessory) {
        m_standardAccessory->removeFromSuperview();
        m_standardAccessory.reset();
    }
    CGFloat contentWidth = w;
    if (accessory) {
        if (accessory->superview().get() != this)
            addSubview(accessory);
        // The accessory keeps its own size. In a 320 by 44 row a disclosure indicator of 8 by 13
        // lands at x = 320 - 15 - 8 = 297, y = 16, and the content view becomes 287 wide.
        CGSize size = accessory->frame().size;
        CGFloat x = w - kMargin - size.width;
        accessory->setFrame(CGRectMake(x, std::round((h - size.height) / 2), size.width, size.height));
        contentWidth = std::max<CGFloat>(0, x - 10);
    }
    m_contentView->setFrame(CGRectMake(0, 0, contentWidth, h));

    // The running left edge for the content; it moves right past the picture if there is one.
    CGFloat x = kMargin;
    auto image = imageView();
    if (image) {
        auto picture = image->image();
        image->setHidden(!picture);
        if (picture) {
            CGSize size = picture->size();
            // Tall pictures shrink to the row, keeping their shape.
            if (size.height > h && size.height > 0) {
                // Width first, while size.height still holds the original value: a 60 by 88
                // picture in a 44-point row becomes 30 by 44, and the text then starts at 15 + 30
                // + 15 = 60.
                size.width = size.width * h / size.height;
                size.height = h;
            }
            image->setFrame(CGRectMake(x, std::round((h - size.height) / 2), size.width, size.height));
            x += size.width + kMargin;
        }
    }
    auto text = textLabel();
    auto detail = detailTextLabel();
    bool hasText = text && !text->text().empty();
    bool hasDetail = detail && !detail->text().empty();
    if (text)
        text->setHidden(!hasText);
    if (detail)
        detail->setHidden(!hasDetail);
    // In the content view's coordinates, so the accessory's space is already taken off.
    CGFloat right = contentWidth - kMargin;
    CGFloat available = std::max<CGFloat>(0, right - x);
    switch (m_style) {
    case UITableViewCellStyle::Default:
        if (text)
            text->setFrame(CGRectMake(x, 0, available, h));
        break;
    case UITableViewCellStyle::Value1: {
        // The detail text gets its width first and the title what remains. With 257 points
        // available from x = 15 and a detail 80 wide, the detail starts at 192 and the title is
        // 171 wide, ending 6 points before it.
        CGSize detailSize = hasDetail ? detail->sizeThatFits({ available, h }) : CGSize {};
        detailSize.width = std::min(detailSize.width, available);
        if (detail)
            detail->setFrame(CGRectMake(right - detailSize.width, 0, detailSize.width, h));
        if (text)
            text->setFrame(CGRectMake(x, 0, std::max<CGFloat>(0, available - detailSize.width - 6), h));
        break;
    }
    case UITableViewCellStyle::Value2: {
        constexpr CGFloat kTitleColumn = 67;
        if (text)
            text->setFrame(CGRectMake(x, 0, kTitleColumn, h));
        if (detail)
            detail->setFrame(
                CGRectMake(x + kTitleColumn + 6, 0, std::max<CGFloat>(0, available - kTitleColumn - 6), h));
        break;
    }
    case UITableViewCellStyle::Subtitle: {
        // Heights are rounded up so that fractions do not crop a line, and the two are centred as
        // a block. Heights of 21 and 15 in a 44-point row put the title at 4 and the detail at 25.
        // An empty label counts as 0, which centres the other alone.
        CGFloat textHeight = hasText ? std::ceil(text->sizeThatFits({ available, h }).height) : 0;
        CGFloat detailHeight = hasDetail ? std::ceil(detail->sizeThatFits({ available, h }).height) : 0;
        CGFloat top = std::round((h - textHeight - detailHeight) / 2);
        if (text)
            text->setFrame(CGRectMake(x, top, available, textHeight));
        if (detail)
            detail->setFrame(CGRectMake(x, top + textHeight, available, detailHeight));
        break;
    }
    }

    // Keeps the line above views that were added after it, such as a new accessory.
    if (m_separator->superview().get() != this)
        addSubview(m_separator);
    else
        bringSubviewToFront(m_separator);
    CGFloat line = hairline();
    // Measured from the full cell width, so the line runs on beneath the accessory. At scale 2 a
    // 44-point row has it at 43.5.
    m_separator->setFrame(
        CGRectMake(m_separatorLeftInset, h - line, std::max<CGFloat>(0, w - m_separatorLeftInset), line));
    m_separator->setHidden(m_separatorHidden);
}

std::string UITableViewCell::description() const
{
    std::string text = m_textLabel ? m_textLabel->text() : std::string();
    return "<UITableViewCell " + m_reuseIdentifier + (text.empty() ? "" : " '" + text + "'") + ">";
}
