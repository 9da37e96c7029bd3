/*
 * Shows a stack of navigation items as a bar: the top item gives the title and the side buttons,
 * the one beneath it the back button. Changes to the stack, the bar style, the title attributes or
 * an observed item go through rebuildItemViews, which discards the item views and makes new ones,
 * then calls placeItemViews to position them. Layout passes only refresh the background and the
 * positions. The background views are created on first use, and until they exist rebuilding does
 * nothing. Pushing and popping ask the delegate first and inform it afterwards.
 */
#include "platform/uikit/UINavigationBar.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/BarGlyphs.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kTitleFontSize = 17;
constexpr CGFloat kItemFontSize = 17;
constexpr CGFloat kMinimumItemWidth = 22;

std::shared_ptr<UIFont> itemFont(bool bold)
{
    return bold ? UIFont::boldSystemFontOfSize(kItemFontSize) : UIFont::systemFontOfSize(kItemFontSize);
}

} // namespace

UINavigationBar::UINavigationBar()
    : UINavigationBar(CGRectMake(0, 0, 320, kDefaultHeight))
{
}

UINavigationBar::UINavigationBar(CGRect frame)
    : UIView(frame)
{
}

UINavigationBar::~UINavigationBar() = default;

// Runs its body once; the background view doubles as the mark that it is done. On a bar not yet
// held by a shared pointer it returns without effect, and a later call tries again.
void UINavigationBar::setUp()
{
    // Subviews need the bar to be owned, so they are made on first use rather than in the constructor.
    if (m_backgroundView || weak_from_this().expired())
        return;
    m_backgroundView = std::make_shared<UIImageView>();
    m_backgroundView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Index 0 keeps the background behind any subview the bar already has.
    insertSubviewAtIndex(m_backgroundView, 0);
    m_shadowView = std::make_shared<UIView>();
    m_shadowView->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    m_shadowView->setUserInteractionEnabled(false);
    insertSubviewAboveSubview(m_shadowView, m_backgroundView);
    updateBackground();
}

// Makes the bar the observer of the item and its buttons, so that a change to one of them arrives
// in barItemDidChange and rebuilds the views.
void UINavigationBar::observe(const std::shared_ptr<UINavigationItem>& item)
{
    if (!item || weak_from_this().expired())
        return;
    std::shared_ptr<qv::BarItemObserver> self = sharedAs<UINavigationBar>();
    item->setObserver(self);
    for (auto* list : { &item->leftBarButtonItems(), &item->rightBarButtonItems() })
        for (auto& barItem : *list)
            barItem->setObserver(self);
    // The back button's item is watched too, since its title shows while another item is on top.
    if (item->backBarButtonItem())
        item->backBarButtonItem()->setObserver(self);
}

// Replaces the whole stack without asking or telling the delegate.
void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated)
{
    (void)animated;
    // Drops nulls and repeats, keeping the first place of each item: A, null, B, A becomes A, B.
    // The search in popNavigationItemAnimated relies on an item being in the stack once.
    std::vector<std::shared_ptr<UINavigationItem>> unique;
    for (auto& item : items) {
        if (item && std::find(unique.begin(), unique.end(), item) == unique.end())
            unique.push_back(item);
    }
    m_items = std::move(unique);
    rebuildItemViews();
}

void UINavigationBar::pushNavigationItem(const std::shared_ptr<UINavigationItem>& item, bool animated)
{
    (void)animated;
    // An item already in the stack is refused, which keeps the stack free of repeats.
    if (!item || std::find(m_items.begin(), m_items.end(), item) != m_items.end())
        return;
    // Holds the bar until the method returns, since the delegate may release the last other
    // reference to it.
    auto keep = weak_from_this().lock();
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->navigationBarShouldPushItem(*this, *item))
        return;
    m_items.push_back(item);
    rebuildItemViews();
    if (delegate)
        delegate->navigationBarDidPushItem(*this, *item);
}

// Answers the removed item, or null when the stack is empty, the delegate refuses, or the item
// left the stack during the delegate's call. In the last case navigationBarDidPopItem is not sent
// from here.
std::shared_ptr<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool animated)
{
    (void)animated;
    if (m_items.empty())
        return nullptr;
    auto keep = weak_from_this().lock();
    // A copy of the pointer keeps the item valid even if the delegate empties the stack.
    auto item = m_items.back();
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->navigationBarShouldPopItem(*this, *item))
        return nullptr;
    // The delegate may have changed the stack itself (a navigation controller pops its controller).
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return nullptr;
    m_items.erase(it);
    rebuildItemViews();
    if (delegate)
        delegate->navigationBarDidPopItem(*this, *item);
    return item;
}

void UINavigationBar::setDelegate(std::weak_ptr<UINavigationBarDelegate> delegate)
{
    m_delegate = std::move(delegate);
    setNeedsLayout();
    // The delegate decides the bar's position, and with it how far the background reaches up.
    updateBackground();
}

UIBarPosition UINavigationBar::barPosition() const
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return UIBarPosition::Top;
    return delegate->positionForBar(const_cast<UINavigationBar&>(*this));
}

void UINavigationBar::setBarTintColor(std::shared_ptr<UIColor> color)
{
    m_barTintColor = std::move(color);
    updateBackground();
}

void UINavigationBar::setBarStyle(UIBarStyle style)
{
    m_barStyle = style;
    updateBackground();
    // The title's default colour depends on the style, so the label has to be made again.
    rebuildItemViews();
}

void UINavigationBar::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    updateBackground();
}

void UINavigationBar::setTitleTextAttributes(TextAttributes attributes)
{
    m_titleTextAttributes = std::move(attributes);
    rebuildItemViews();
}

void UINavigationBar::setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics)
{
    // Images for other metrics are not kept, and backgroundImage answers null for them.
    if (metrics != UIBarMetrics::Default)
        return;
    m_backgroundImage = std::move(image);
    updateBackground();
}

std::shared_ptr<UIImage> UINavigationBar::backgroundImage(UIBarMetrics metrics) const
{
    return metrics == UIBarMetrics::Default ? m_backgroundImage : nullptr;
}

// A tint colour wins over the style. Without one, the default style gives a light grey and the
// others a dark one, slightly see-through when the bar is translucent.
std::shared_ptr<UIColor> UINavigationBar::backgroundDisplayColor() const
{
    CGFloat alpha = m_translucent ? 0.92 : 1;
    if (m_barTintColor)
        return m_barTintColor;
    if (m_barStyle != UIBarStyle::Default)
        return UIColor::colorWithWhite(0.1, alpha);
    return UIColor::colorWithWhite(0.97, alpha);
}

void UINavigationBar::updateBackground()
{
    if (!m_backgroundView)
        return;
    // With an image the colour is cleared, so that it does not show through the image's
    // transparent parts.
    m_backgroundView->setBackgroundColor(m_backgroundImage ? nullptr : backgroundDisplayColor());
    m_backgroundView->setImage(m_backgroundImage);
    CGRect b = bounds();
    CGFloat above = 0;
    // Attached to the top of the screen, the background also fills the status bar's strip.
    if (barPosition() == UIBarPosition::TopAttached) {
        CGRect statusBar = UIApplication::sharedApplication()->statusBarFrame();
        // The shorter side is the strip's thickness, whichever way the frame is turned: 320 x 20
        // and 20 x 320 both give 20. A bar 44 points high then gets a background from -20 that is
        // 64 high.
        above = std::min(statusBar.size.width, statusBar.size.height);
    }
    m_backgroundView->setFrame(CGRectMake(0, -above, b.size.width, b.size.height + above));
    // The hairline lies just below the bar's bottom edge, outside its bounds.
    m_shadowView->setFrame(CGRectMake(0, b.size.height, b.size.width, 0.5));
    m_shadowView->setHidden(m_backgroundImage != nullptr);
}

// Makes the view for one bar button item and records it on the item, leaving it to the caller to
// add it to the bar. A custom view is used as it is; a space has no view and gives null.
std::shared_ptr<UIView> UINavigationBar::makeItemView(const std::shared_ptr<UIBarButtonItem>& item)
{
    if (auto custom = item->customView()) {
        item->setView(custom);
        return custom;
    }
    if (item->isSpace())
        return nullptr;
    auto button = UIButton::buttonWithType(UIButtonType::System);
    std::string title = item->displayTitle();
    auto image = item->displayImage();
    if (!title.empty())
        button->setTitle(title, UIControlStateNormal);
    if (image)
        button->setImage(image, UIControlStateNormal);
    if (auto background = item->backgroundImage(UIControlStateNormal, UIBarMetrics::Default))
        button->setBackgroundImage(background, UIControlStateNormal);
    if (auto& label = button->titleLabel()) {
        if (auto font = itemFont(item->isBold()))
            label->setFont(font);
    }
    button->setEnabled(item->isEnabled());
    if (item->tintColor())
        button->setTintColor(item->tintColor());
    // The button holds this action, so a strong pointer here would make the button keep the item
    // alive.
    std::weak_ptr<UIBarButtonItem> weak = item;
    button->addAction(
        [weak](UIControl&, UIEvent*) {
            if (auto strong = weak.lock())
                strong->sendAction();
        },
        UIControlEventTouchUpInside);
    CGSize fit = button->sizeThatFits(CGSizeMake(bounds().size.width, kDefaultHeight));
    // A positive width set on the item wins. Otherwise the fitted width is rounded up and held to
    // the minimum: 30.2 gives 31, while 17.3 gives 22.
    CGFloat width = item->width() > 0 ? item->width() : std::max(std::ceil(fit.width), kMinimumItemWidth);
    button->setFrame(CGRectMake(0, 0, width, kDefaultHeight));
    item->setView(button);
    return button;
}

// Removes the old item views, makes new ones for the top item and places them. With an empty stack
// only the removal takes effect.
void UINavigationBar::rebuildItemViews()
{
    setUp();
    // A change reported by an item during the rebuild comes back here through barItemDidChange;
    // the flag stops it from starting a second rebuild inside the first.
    if (m_rebuilding || !m_backgroundView)
        return;
    m_rebuilding = true;
    // A custom view belongs to its item and may have been moved to another parent since, so it is
    // removed only while it is still in this bar.
    for (auto& placed : m_leftViews)
        if (placed.view && placed.view->superview().get() == this)
            placed.view->removeFromSuperview();
    for (auto& placed : m_rightViews)
        if (placed.view && placed.view->superview().get() == this)
            placed.view->removeFromSuperview();
    m_leftViews.clear();
    m_rightViews.clear();
    if (m_titleLabel)
        m_titleLabel->removeFromSuperview();
    // The title view also comes from the item, so the same check applies.
    if (m_titleView && m_titleView->superview().get() == this)
        m_titleView->removeFromSuperview();
    if (m_backButton)
        m_backButton->removeFromSuperview();
    m_titleLabel.reset();
    m_titleView.reset();
    m_backButton.reset();

    auto top = topItem();
    if (top) {
        // The whole stack is observed, not just the top, because the back button takes its title
        // from a lower item.
        for (auto& item : m_items)
            observe(item);
        if (top->titleView()) {
            m_titleView = top->titleView();
            addSubview(m_titleView);
        } else {
            m_titleLabel = std::make_shared<UILabel>();
            m_titleLabel->setText(top->title());
            auto font = m_titleTextAttributes.font ? m_titleTextAttributes.font
                                                   : UIFont::boldSystemFontOfSize(kTitleFontSize);
            if (font)
                m_titleLabel->setFont(font);
            auto color = m_titleTextAttributes.foregroundColor;
            if (!color)
                color = m_barStyle == UIBarStyle::Default ? UIColor::blackColor() : UIColor::whiteColor();
            m_titleLabel->setTextColor(color);
            m_titleLabel->setTextAlignment(NSTextAlignment::Center);
            m_titleLabel->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
            addSubview(m_titleLabel);
        }
        bool ownLeft = !top->leftBarButtonItems().empty();
        auto back = backItem();
        // Left items of the top item's own replace the back button, unless the item says that they
        // supplement it.
        if (back && !top->hidesBackButton() && (!ownLeft || top->leftItemsSupplementBackButton())) {
            // The title comes from the back item's own bar button if it has one, else from its
            // title, and an empty result falls back to "Back".
            std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->displayTitle() : back->title();
            if (title.empty())
                title = "Back";
            m_backButton = UIButton::buttonWithType(UIButtonType::System);
            m_backButton->setTitle(title, UIControlStateNormal);
            m_backButton->setImage(qv::backChevronImage(), UIControlStateNormal);
            if (auto& label = m_backButton->titleLabel()) {
                if (auto font = itemFont(false))
                    label->setFont(font);
            }
            // The bar owns the button and the button owns the action, so a strong pointer would
            // form a cycle and the bar would never be freed.
            std::weak_ptr<UINavigationBar> weak = sharedAs<UINavigationBar>();
            m_backButton->addAction(
                [weak](UIControl&, UIEvent*) {
                    if (auto bar = weak.lock())
                        bar->popNavigationItemAnimated(true);
                },
                UIControlEventTouchUpInside);
            CGSize fit = m_backButton->sizeThatFits(CGSizeMake(bounds().size.width, kDefaultHeight));
            m_backButton->setFrame(CGRectMake(0, 0, std::max(std::ceil(fit.width), kMinimumItemWidth), kDefaultHeight));
            addSubview(m_backButton);
        }
        if (ownLeft) {
            for (auto& item : top->leftBarButtonItems()) {
                auto view = makeItemView(item);
                if (view)
                    addSubview(view);
                // Spaces are stored as well, with a null view, because placeItemViews needs their
                // widths and their order.
                m_leftViews.push_back({ item, view });
            }
        }
        for (auto& item : top->rightBarButtonItems()) {
            auto view = makeItemView(item);
            if (view)
                addSubview(view);
            m_rightViews.push_back({ item, view });
        }
    }
    // Cleared before placing, so that changes reported from here on rebuild the bar again.
    m_rebuilding = false;
    placeItemViews();
}

// Sets positions from the views' current sizes without creating anything, so it can run on every
// layout pass.
void UINavigationBar::placeItemViews()
{
    CGRect b = bounds();
    // Items are centred in the bottom strip of a bar taller than the default. With a default of
    // 44, a bar of 64 gives 42; one of 30 would give 8, so its own middle, 15, is used.
    CGFloat centerY = b.size.height - kDefaultHeight / 2;
    if (centerY < b.size.height / 2)
        centerY = b.size.height / 2;
    auto place = [&](UIView& view, CGFloat x) {
        CGSize size = view.bounds().size;
        // Moving the centre leaves the size of a custom view untouched.
        view.setCenter(CGPointMake(x + size.width / 2, centerY));
    };
    // A fixed space takes the width set on its item; another item without a view takes none.
    auto widthOf = [](const PlacedItem& placed) -> CGFloat {
        if (placed.view)
            return placed.view->frame().size.width;
        if (placed.item->systemItem() == UIBarButtonSystemItem::FixedSpace)
            return placed.item->width();
        return 0;
    };

    CGFloat left = kItemMargin;
    if (m_backButton) {
        place(*m_backButton, left);
        left += m_backButton->frame().size.width + kItemMargin;
    }
    for (auto& placed : m_leftViews) {
        CGFloat width = widthOf(placed);
        if (placed.view)
            place(*placed.view, left);
        // The margin follows views only, so a fixed space adds exactly its own width.
        left += width + (placed.view ? kItemMargin : 0);
    }
    CGFloat right = b.size.width - kItemMargin;
    // Works inwards from the right edge, so the first right item ends up outermost. When the loop
    // is done, left and right bound the room for the title.
    for (auto& placed : m_rightViews) {
        CGFloat width = widthOf(placed);
        right -= width;
        if (placed.view)
            place(*placed.view, right);
        right -= placed.view ? kItemMargin : 0;
    }

    std::shared_ptr<UIView> title = m_titleView ? m_titleView : std::static_pointer_cast<UIView>(m_titleLabel);
    if (!title)
        return;
    CGSize natural = m_titleView ? m_titleView->bounds().size
                                 : m_titleLabel->sizeThatFits(CGSizeMake(b.size.width, kDefaultHeight));
    // Zero when the two sides meet or overlap, which keeps the title's width from going negative.
    CGFloat available = std::max<CGFloat>(0, right - left);
    CGFloat width = std::min(std::ceil(natural.width), available);
    CGFloat height = std::min<CGFloat>(std::ceil(natural.height), kDefaultHeight);
    // Centred on the bar when the items leave room, else pushed towards the free side.
    CGFloat x = b.size.width / 2 - width / 2;
    // On a bar of 320 with left at 150 and right at 300, a title 100 wide would start at 110 and
    // is moved to 150. The inner max keeps the upper limit from dropping below left, as std::clamp
    // requires, when the sides overlap.
    x = std::clamp(x, left, std::max(left, right - width));
    // A custom title view keeps its own size and is only moved; the label is given the computed
    // width and truncates its text to it.
    if (m_titleView)
        m_titleView->setCenter(CGPointMake(x + width / 2, centerY));
    else
        m_titleLabel->setFrame(CGRectMake(x, centerY - height / 2, width, height));
}

CGSize UINavigationBar::sizeThatFits(CGSize size) const
{
    // The height is fixed; the width is the one offered, or the current one when none is.
    return CGSizeMake(size.width > 0 ? size.width : bounds().size.width, kDefaultHeight);
}

// A new size only moves what is there, without rebuilding the items. The background is refreshed
// first, since its frame depends on the bounds and on the status bar.
void UINavigationBar::layoutSubviews()
{
    setUp();
    updateBackground();
    placeItemViews();
}

// The notice does not say what changed, so everything is rebuilt.
void UINavigationBar::barItemDidChange() { rebuildItemViews(); }
