#pragma once

#include "platform/graphics/text/TextAttributes.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <vector>

class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class UINavigationBar;

// The device's numbering.
enum class UIBarPosition { Any = 0, Bottom = 1, Top = 2, TopAttached = 3 };
enum class UIBarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

class UIBarPositioningDelegate {
public:
    virtual ~UIBarPositioningDelegate() = default;
    // A bar attached to the top of the screen draws its background up under the status bar.
    virtual UIBarPosition positionForBar(UIView& bar)
    {
        (void)bar;
        return UIBarPosition::Any;
    }
};

// Every method is optional; the defaults let each push and pop happen.
class UINavigationBarDelegate : public UIBarPositioningDelegate {
public:
    virtual bool navigationBarShouldPushItem(UINavigationBar&, UINavigationItem&) { return true; }
    virtual void navigationBarDidPushItem(UINavigationBar&, UINavigationItem&) { }
    virtual bool navigationBarShouldPopItem(UINavigationBar&, UINavigationItem&) { return true; }
    virtual void navigationBarDidPopItem(UINavigationBar&, UINavigationItem&) { }
};

// A bar of 44 points that shows the top item of a stack of navigation items: its title centred, its left and
// right bar button items as buttons, and a back button titled after the item below when the top item has no
// left items of its own. The item views are rebuilt as soon as the items change, so the view tree always shows
// the current state.
class UINavigationBar : public UIView, public qv::BarItemObserver {
    QV_OBJECT(UINavigationBar, UIView)
public:
    static constexpr CGFloat kDefaultHeight = 44;
    // Left and right margin, and the gap between items.
    static constexpr CGFloat kItemMargin = 8;

    UINavigationBar();
    explicit UINavigationBar(CGRect frame);
    ~UINavigationBar() override;

    // The stack, bottom first. Setting it asks no delegate. Null entries and repeats are dropped.
    const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated = false);
    std::shared_ptr<UINavigationItem> topItem() const { return m_items.empty() ? nullptr : m_items.back(); }
    std::shared_ptr<UINavigationItem> backItem() const
    {
        return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2];
    }
    // Asks the delegate first. A null item, or one already on the stack, is refused.
    void pushNavigationItem(const std::shared_ptr<UINavigationItem>& item, bool animated);
    // Asks the delegate first; answers the popped item, or nullptr when the stack was empty or the delegate
    // refused.
    std::shared_ptr<UINavigationItem> popNavigationItemAnimated(bool animated);

    // Held weakly.
    std::shared_ptr<UINavigationBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UINavigationBarDelegate> delegate);
    // The delegate's answer to positionForBar, Top without a delegate.
    UIBarPosition barPosition() const;

    // Appearance
    const std::shared_ptr<UIColor>& barTintColor() const { return m_barTintColor; }
    void setBarTintColor(std::shared_ptr<UIColor> color);
    UIBarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(UIBarStyle style);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);
    // Title font and colour; nil fields keep the bold system font and the style's text colour.
    const TextAttributes& titleTextAttributes() const { return m_titleTextAttributes; }
    void setTitleTextAttributes(TextAttributes attributes);
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics = UIBarMetrics::Default);
    std::shared_ptr<UIImage> backgroundImage(UIBarMetrics metrics = UIBarMetrics::Default) const;

    // The views showing the top item (for the driver and for tests): null when not shown.
    const std::shared_ptr<UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<UIButton>& backButton() const { return m_backButton; }
    // The colour the bar's background shows.
    std::shared_ptr<UIColor> backgroundDisplayColor() const;

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void barItemDidChange() override;

private:
    void setUp();
    void rebuildItemViews();
    void placeItemViews();
    void updateBackground();
    std::shared_ptr<UIView> makeItemView(const std::shared_ptr<UIBarButtonItem>& item);
    void observe(const std::shared_ptr<UINavigationItem>& item);

    struct PlacedItem {
        std::shared_ptr<UIBarButtonItem> item;
        std::shared_ptr<UIView> view;
    };

    std::vector<std::shared_ptr<UINavigationItem>> m_items;
    std::weak_ptr<UINavigationBarDelegate> m_delegate;
    std::shared_ptr<UIColor> m_barTintColor;
    TextAttributes m_titleTextAttributes;
    std::shared_ptr<UIImage> m_backgroundImage;
    std::shared_ptr<UIImageView> m_backgroundView;
    std::shared_ptr<UIView> m_shadowView;
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UIView> m_titleView;
    std::shared_ptr<UIButton> m_backButton;
    std::vector<PlacedItem> m_leftViews;
    std::vector<PlacedItem> m_rightViews;
    UIBarStyle m_barStyle { UIBarStyle::Default };
    bool m_translucent { true };
    bool m_rebuilding { false };
};
