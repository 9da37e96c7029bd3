/*
 * Shows a list of choices in an overlay above a window and reports the outcome to a weakly held
 * delegate. The show methods find a window and, where they can, an anchor, and hand both to
 * present(), which creates the overlay, has build() lay out the buttons and then places the sheet.
 * A tap runs through buttonTapped() into dismissWithClickedButtonIndex(), which fades the overlay
 * and takes it down. A button is known throughout by its position in the title list, and m_visible
 * with m_dismissing keeps a sheet from being shown or dismissed twice at once.
 */
#include "platform/uikit/UIActionSheet.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/ShownOverlays.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/WindowOverlayView.h"

#include <algorithm>

namespace {

// Serves as the gap to the window edges, to the anchor and to the cancel group, and as the side
// inset of the title.
constexpr CGFloat kMargin = 8;
constexpr CGFloat kTitleHeight = 44;

// The list holds strong references, so a sheet stays alive while shown even when its caller keeps
// none. present() adds the sheet and the end of the dismissal erases it.
std::vector<std::shared_ptr<UIActionSheet>>& shownSheets()
{
    using Shown = qv::ShownOverlays<UIActionSheet>;
    return qv::PlatformContext::shared().service<Shown>(qv::PlatformService::ActionSheets, &Shown::reset).list();
}

// Clipping makes the square buttons and separators inside follow the rounded corners.
std::shared_ptr<UIView> makeGroup()
{
    auto group = std::make_shared<UIView>();
    group->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    group->layer()->setCornerRadius(4);
    group->setClipsToBounds(true);
    return group;
}

} // namespace

// The order of the calls fixes the indices: a destructive title, two others and a cancel title get
// 0, 1, 2 and 3. A missing destructive or cancel title leaves its index at -1.
std::shared_ptr<UIActionSheet> UIActionSheet::initWithTitle(std::optional<std::string> title,
    std::weak_ptr<UIActionSheetDelegate> delegate, std::optional<std::string> cancelButtonTitle,
    std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
{
    auto sheet = std::make_shared<UIActionSheet>();
    sheet->m_title = title.value_or(std::string {});
    sheet->m_delegate = std::move(delegate);
    if (destructiveButtonTitle)
        sheet->m_destructiveButtonIndex = sheet->addButtonWithTitle(std::move(*destructiveButtonTitle));
    for (auto& other : otherButtonTitles)
        sheet->addButtonWithTitle(std::move(other));
    if (cancelButtonTitle)
        sheet->m_cancelButtonIndex = sheet->addButtonWithTitle(std::move(*cancelButtonTitle));
    return sheet;
}

UIActionSheet::UIActionSheet() = default;

UIActionSheet::~UIActionSheet() = default;

// Titles are appended and not removed, so an index once returned keeps its meaning. A title added
// while the sheet is shown gets its UIButton at the next build().
long UIActionSheet::addButtonWithTitle(std::string title)
{
    m_buttonTitles.push_back(std::move(title));
    return static_cast<long>(m_buttonTitles.size()) - 1;
}

std::string UIActionSheet::buttonTitleAtIndex(long index) const
{
    if (index < 0 || index >= numberOfButtons())
        return {};
    return m_buttonTitles[static_cast<size_t>(index)];
}

// The range is checked at the time of the call, so the button has to be added first: with two
// buttons, index 2 is stored as -1.
void UIActionSheet::setCancelButtonIndex(long index)
{
    m_cancelButtonIndex = index >= 0 && index < numberOfButtons() ? index : -1;
}

void UIActionSheet::setDestructiveButtonIndex(long index)
{
    m_destructiveButtonIndex = index >= 0 && index < numberOfButtons() ? index : -1;
}

long UIActionSheet::firstOtherButtonIndex() const
{
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != m_cancelButtonIndex && i != m_destructiveButtonIndex)
            return i;
    return -1;
}

// Checks against m_buttons rather than the titles, because a title added since the last build()
// has no button yet.
std::shared_ptr<UIButton> UIActionSheet::buttonAtIndex(long index) const
{
    if (!m_visible || index < 0 || index >= static_cast<long>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<size_t>(index)];
}

// Passes no anchor, so on a pad the panel takes the default place chosen in present().
void UIActionSheet::showInView(const std::shared_ptr<UIView>& view)
{
    auto window = view ? view->window() : nullptr;
    present(window ? window : UIWindow::keyWindow(), std::nullopt);
}

void UIActionSheet::showFromRect(CGRect rect, const std::shared_ptr<UIView>& view, bool animated)
{
    (void)animated;
    auto window = view ? view->window() : nullptr;
    if (!window)
        window = UIWindow::keyWindow();
    // The rectangle has a place in the window just when the view itself is in one. Otherwise the
    // anchor stays empty, even though the key window is used for showing.
    std::optional<CGRect> anchor;
    if (view && view->window())
        anchor = view->convertRectToView(rect, nullptr);
    present(window, anchor);
}

void UIActionSheet::showFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated)
{
    (void)animated;
    auto itemView = item ? item->view() : nullptr;
    auto window = itemView ? itemView->window() : nullptr;
    if (!window)
        window = UIWindow::keyWindow();
    std::optional<CGRect> anchor;
    if (itemView && itemView->window())
        anchor = itemView->convertRectToView(itemView->bounds(), nullptr);
    present(window, anchor);
}

// Rebuilds the content from the current titles and sets the sheet's size, not its place. It needs
// m_overlay, whose bounds give the phone width.
void UIActionSheet::build(bool popover)
{
    // Iterates over a copy because removing a subview changes the list being walked.
    for (auto& subview : std::vector(subviews()))
        subview->removeFromSuperview();
    // One slot for each title, filled by makeButton; on a pad the cancel slot stays null.
    m_buttons.assign(m_buttonTitles.size(), nullptr);
    m_cancelGroup.reset();
    m_popover = popover;

    CGRect area = m_overlay->bounds();
    CGFloat width = popover ? kPopoverWidth : area.size.width - 2 * kMargin;
    auto main = makeGroup();
    addSubview(main);
    CGFloat y = 0;
    if (!m_title.empty()) {
        m_titleLabel = std::make_shared<UILabel>();
        if (auto font = UIFont::systemFontOfSize(13))
            m_titleLabel->setFont(font);
        m_titleLabel->setTextColor(UIColor::colorWithWhite(0.56, 1));
        m_titleLabel->setTextAlignment(NSTextAlignment::Center);
        m_titleLabel->setText(m_title);
        m_titleLabel->setFrame(CGRectMake(kMargin, 0, width - 2 * kMargin, kTitleHeight));
        main->addSubview(m_titleLabel);
        y = kTitleHeight;
    }
    // The sheet owns its buttons and they own their actions, so a strong capture here would keep
    // the sheet alive in a cycle.
    std::weak_ptr<UIActionSheet> weak = sharedAs<UIActionSheet>();
    auto makeButton = [&](long index, const std::shared_ptr<UIView>& group, CGFloat top) {
        auto button = UIButton::buttonWithType(UIButtonType::System);
        button->setTitle(m_buttonTitles[static_cast<size_t>(index)], UIControlStateNormal);
        if (auto& label = button->titleLabel()) {
            auto font = index == m_cancelButtonIndex ? UIFont::boldSystemFontOfSize(20) : UIFont::systemFontOfSize(20);
            if (font)
                label->setFont(font);
        }
        if (index == m_destructiveButtonIndex)
            button->setTitleColor(UIColor::colorWithRed(1, 0.23, 0.19, 1), UIControlStateNormal);
        button->addAction(
            [weak, index](UIControl&, UIEvent*) {
                if (auto sheet = weak.lock())
                    sheet->buttonTapped(index);
            },
            UIControlEventTouchUpInside);
        button->setFrame(CGRectMake(0, top, width, kButtonHeight));
        group->addSubview(button);
        // A row at the very top of its group needs no line: that is the cancel button, or the
        // first row of a sheet without a title. Below a title the first row starts at 44 and gets
        // one.
        if (top > 0) {
            auto separator = std::make_shared<UIView>(CGRectMake(0, top, width, 0.5));
            separator->setBackgroundColor(UIColor::colorWithWhite(0.8, 1));
            separator->setUserInteractionEnabled(false);
            group->addSubview(separator);
        }
        m_buttons[static_cast<size_t>(index)] = button;
    };
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i == m_cancelButtonIndex)
            continue;
        makeButton(i, main, y);
        y += kButtonHeight;
    }
    main->setFrame(CGRectMake(0, 0, width, y));
    CGFloat height = y;
    // With a title, two choices and a cancel button on a phone, y is 44 + 2 * 44 = 132, the cancel
    // group starts at 140 and the whole height is 184.
    if (!popover && m_cancelButtonIndex >= 0) {
        m_cancelGroup = makeGroup();
        addSubview(m_cancelGroup);
        makeButton(m_cancelButtonIndex, m_cancelGroup, 0);
        m_cancelGroup->setFrame(CGRectMake(0, y + kMargin, width, kButtonHeight));
        height = y + kMargin + kButtonHeight;
    }
    setBounds(CGRectMake(0, 0, width, height));
}

// Works in a fixed order: the overlay goes into the window, build() sizes the sheet from it, and
// the frame is then computed from that size.
void UIActionSheet::present(const std::shared_ptr<UIWindow>& window, std::optional<CGRect> anchorInWindow)
{
    auto self = sharedAs<UIActionSheet>();
    if (!self || m_visible)
        return;
    if (!window) {
        qv::logLine("UIActionSheet: no window to show the sheet in");
        return;
    }
    // Sent after the checks, so a refused call stays silent, and before build(), so titles the
    // delegate changes here still appear.
    if (auto delegate = m_delegate.lock())
        delegate->willPresentActionSheet(*this);
    bool popover = DeviceSettings::shared().idiom() == UIUserInterfaceIdiom::Pad;
    m_overlay = std::make_shared<qv::WindowOverlayView>();
    m_overlay->setBackgroundColor(UIColor::colorWithWhite(0, popover ? 0.15 : 0.4));
    m_overlay->showInWindow(window);
    m_visible = true;
    shownSheets().push_back(self);
    build(popover);
    m_overlay->addSubview(self);
    CGRect area = m_overlay->bounds();
    CGSize size = bounds().size;
    if (!popover) {
        setFrame(CGRectMake(kMargin, area.size.height - kMargin - size.height, size.width, size.height));
    } else {
        // Without an anchor a point at half the width and a third of the height stands in for it.
        CGRect anchor = anchorInWindow ? m_overlay->convertRectFromView(*anchorInWindow, nullptr)
                                       : CGRectMake(area.size.width / 2, area.size.height / 3, 0, 0);
        // Centres the panel on the anchor within the margins: in an area 768 wide, an anchor
        // centred at 20 gives -116, raised to 8. The inner max keeps the upper limit from falling
        // below the lower one, which std::clamp does not allow.
        CGFloat x = std::clamp(
            CGRectGetMidX(anchor) - size.width / 2, kMargin, std::max(kMargin, area.size.width - kMargin - size.width));
        // The panel goes below the anchor if it fits there, otherwise above. In an area 1024 high
        // with an anchor from 960 to 1000, a panel of 132 would end at 1140, so it starts at 960 -
        // 8 - 132 = 820.
        CGFloat below = CGRectGetMaxY(anchor) + kMargin;
        CGFloat y
            = below + size.height <= area.size.height - kMargin ? below : CGRectGetMinY(anchor) - kMargin - size.height;
        setFrame(CGRectMake(x, std::max(kMargin, y), size.width, size.height));
        std::weak_ptr<UIActionSheet> weak = self;
        // On a sheet with no cancel button the delegate receives -1 for a tap outside.
        m_overlay->setTapOutsideHandler([weak] {
            if (auto sheet = weak.lock())
                sheet->buttonTapped(sheet->m_cancelButtonIndex);
        });
    }
    if (auto delegate = m_delegate.lock())
        delegate->didPresentActionSheet(*this);
}

void UIActionSheet::buttonTapped(long index)
{
    if (!m_visible || m_dismissing)
        return;
    auto self = sharedAs<UIActionSheet>();
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetClickedButtonAtIndex(*this, index);
    // The delegate may have dismissed the sheet itself during the click call, perhaps with another
    // index; that dismissal then stands.
    if (m_visible && !m_dismissing)
        dismissWithClickedButtonIndex(index, true);
}

void UIActionSheet::dismissWithClickedButtonIndex(long index, bool animated)
{
    if (!m_visible || m_dismissing)
        return;
    auto self = sharedAs<UIActionSheet>();
    // Set before the delegate is told, so a dismissal requested from inside that call, or a tap
    // during the fade, is ignored.
    m_dismissing = true;
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetWillDismissWithButtonIndex(*this, index);
    // Captures the sheet strongly, since erasing it from the shown list may drop the last other
    // reference. The flags are reset before the delegate call, so the delegate can show the same
    // sheet again from there.
    auto finish = [self, index] {
        if (self->m_overlay) {
            self->m_overlay->setTapOutsideHandler({});
            self->m_overlay->removeFromSuperview();
        }
        self->removeFromSuperview();
        self->m_overlay.reset();
        self->m_visible = false;
        self->m_dismissing = false;
        std::erase(shownSheets(), self);
        if (auto delegate = self->m_delegate.lock())
            delegate->actionSheetDidDismissWithButtonIndex(*self, index);
    };
    if (!animated || !m_overlay) {
        finish();
        return;
    }
    auto overlay = m_overlay;
    UIView::animateWithDuration(
        kDismissDuration, [overlay] { overlay->setAlpha(0); }, [finish](bool) { finish(); });
}
