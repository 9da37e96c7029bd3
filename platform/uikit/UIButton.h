#pragma once

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIGeometry.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class UIColor;
class UIImage;
class UIImageView;
class UILabel;

enum class UIButtonType { Custom = 0, System = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

// A control showing an image left of a title, both centred, over an optional background image, each chosen per
// state. A state without its own value shows the normal state's. Custom buttons darken their image while
// highlighted; system buttons draw title and image in the tint colour and dim them while highlighted.
class UIButton : public UIControl {
    QV_OBJECT(UIButton, UIControl)
public:
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);

    // A custom button.
    UIButton();
    explicit UIButton(CGRect frame);
    UIButton(CGRect frame, UIButtonType type);

    UIButtonType buttonType() const { return m_type; }

    // Per-state content. Nil (nullopt, nullptr) removes the state's own value.
    void setTitle(std::optional<std::string> title, uint32_t state);
    void setTitleColor(std::shared_ptr<UIColor> color, uint32_t state);
    void setImage(std::shared_ptr<UIImage> image, uint32_t state);
    void setBackgroundImage(std::shared_ptr<UIImage> image, uint32_t state);
    // The state's own value, else the normal state's.
    std::optional<std::string> titleForState(uint32_t state) const;
    std::shared_ptr<UIColor> titleColorForState(uint32_t state) const;
    std::shared_ptr<UIImage> imageForState(uint32_t state) const;
    std::shared_ptr<UIImage> backgroundImageForState(uint32_t state) const;

    // What the current state shows.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::shared_ptr<UIColor> currentTitleColor() const;
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
    std::shared_ptr<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Subviews of the button (attached once the button is owned by a shared pointer).
    const std::shared_ptr<UILabel>& titleLabel() const;
    const std::shared_ptr<UIImageView>& imageView() const;

    UIEdgeInsets contentEdgeInsets() const { return m_contentEdgeInsets; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets titleEdgeInsets() const { return m_titleEdgeInsets; }
    void setTitleEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets imageEdgeInsets() const { return m_imageEdgeInsets; }
    void setImageEdgeInsets(UIEdgeInsets insets);

    bool adjustsImageWhenHighlighted() const { return m_adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool adjustsImageWhenDisabled() const { return m_adjustsImageWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool adjusts);
    // Kept for callers; the glow is not drawn.
    bool showsTouchWhenHighlighted() const { return m_showsTouchWhenHighlighted; }
    void setShowsTouchWhenHighlighted(bool shows) { m_showsTouchWhenHighlighted = shows; }

    // Layout rectangles: the background fills the bounds; the content rectangle is the bounds less the content
    // insets; image and title share it as a centred (or aligned) row, each moved by its own insets.
    virtual CGRect backgroundRectForBounds(CGRect bounds) const;
    virtual CGRect contentRectForBounds(CGRect bounds) const;
    virtual CGRect titleRectForContentRect(CGRect contentRect) const;
    virtual CGRect imageRectForContentRect(CGRect contentRect) const;

    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    void layoutSubviews() override;
    void didMoveToSuperview() override { attachSubviews(); }
    void tintColorDidChange() override;
    bool allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const override;
    std::string description() const override;

protected:
    void stateDidChange() override;

private:
    struct RowLayout {
        CGRect image {};
        CGRect title {};
    };
    RowLayout layoutRow(CGRect contentRect) const;
    CGSize titleSize(CGSize limit) const;
    CGSize imageSize(CGSize limit) const;
    void updateAppearance();
    // Subviews can only be attached once the button is owned, so not from the constructor.
    void attachSubviews();
    std::shared_ptr<UIImage> displayedImage();

    template<class T> static T valueForState(const std::map<uint32_t, T>& values, uint32_t state)
    {
        if (auto it = values.find(state); it != values.end())
            return it->second;
        if (auto it = values.find(UIControlStateNormal); it != values.end())
            return it->second;
        return T {};
    }

    UIButtonType m_type { UIButtonType::Custom };
    std::map<uint32_t, std::string> m_titles;
    std::map<uint32_t, std::shared_ptr<UIColor>> m_titleColors;
    std::map<uint32_t, std::shared_ptr<UIImage>> m_images;
    std::map<uint32_t, std::shared_ptr<UIImage>> m_backgroundImages;
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UIImageView> m_imageView;
    std::shared_ptr<UIImageView> m_backgroundView;
    // Derived images (darkened, tinted) of the last source, made once.
    std::shared_ptr<UIImage> m_derivedSource;
    std::shared_ptr<UIColor> m_derivedTint;
    bool m_derivedDarkened { false };
    std::shared_ptr<UIImage> m_derivedImage;
    UIEdgeInsets m_contentEdgeInsets {};
    UIEdgeInsets m_titleEdgeInsets {};
    UIEdgeInsets m_imageEdgeInsets {};
    bool m_adjustsImageWhenHighlighted { true };
    bool m_adjustsImageWhenDisabled { true };
    bool m_showsTouchWhenHighlighted { false };
};
