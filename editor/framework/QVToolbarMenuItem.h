#pragma once

#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>
#include <string>

class QVImageToolInfo;
class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UILabel;

// A square menu tile: an icon over a title. Fills the editor's tool menu and the tools' own menus.
class QVToolbarMenuItem : public UIView {
    QV_OBJECT(QVToolbarMenuItem, UIView)
public:
    // Tap handler; the recogniser's view() is the tile.
    using Action = std::function<void(UIGestureRecognizer&)>;

    QVToolbarMenuItem();
    // Lays out the icon (10, 5, W - 20, W - 20) and the title below it from the frame's width W; the title colour
    // comes from the preferences file, read now.
    explicit QVToolbarMenuItem(CGRect frame);

    // Adds a tap recogniser calling `action` while `target` lives, then setToolInfo(node). Call on a tile held by a
    // shared_ptr (the factory does).
    void addTapTarget(const std::weak_ptr<NSObject>& target, Action action);
    template<class T> void addTapTarget(const std::shared_ptr<T>& target, void (T::*method)(UIGestureRecognizer&))
    {
        std::weak_ptr<T> weak = target;
        addTapTarget(std::weak_ptr<NSObject>(target), [weak, method](UIGestureRecognizer& recognizer) {
            if (auto strong = weak.lock())
                ((*strong).*method)(recognizer);
        });
    }

    // Stores the node on the view (UIView+QVImageToolInfo) and shows its title and, when it has an icon path, its
    // icon; a null node clears both.
    void setToolInfo(std::shared_ptr<QVImageToolInfo> toolInfo);
    std::shared_ptr<QVImageToolInfo> toolInfo() const;

    std::string title() const;
    void setTitle(const std::string& title);
    std::shared_ptr<UIImage> iconImage() const;
    void setIconImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImageView>& iconView() const;
    const std::shared_ptr<UILabel>& titleLabel() const;

    bool selected() const { return m_selected; }
    // Selected tiles take the theme's selected-button colour as background, others the clear colour.
    virtual void setSelected(bool selected);
    // Also dims the tile: alpha 1.0 when enabled, 0.3 when disabled.
    void setUserInteractionEnabled(bool enabled);

protected:
    void didMoveToSuperview() override;
    // Subviews join the tile once it is owned by a shared pointer (not possible from the constructor).
    void attachSubviews();

private:
    void layoutTile(CGFloat width);

    std::shared_ptr<UIImageView> m_iconView;
    std::shared_ptr<UILabel> m_titleLabel;
    bool m_selected { false };
};
