#pragma once

#include "platform/uikit/UIView.h"

#include <cstdint>
#include <memory>

class UIColor;

enum class UIActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

// The spinning busy wheel: twelve spokes whose brightness turns once a second while animating. Hidden while
// stopped unless hidesWhenStopped is turned off; it starts stopped.
class UIActivityIndicatorView : public UIView {
    QV_OBJECT(UIActivityIndicatorView, UIView)
public:
    // Spokes step this many times a second (one turn a second).
    static constexpr int kSpokes = 12;

    // White style, 20 x 20.
    UIActivityIndicatorView();
    // The frame as given; the wheel keeps its style's size, centred.
    explicit UIActivityIndicatorView(CGRect frame);
    // The frame is the style's size at the origin.
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style);
    ~UIActivityIndicatorView() override;

    // 37 x 37 for the large style, 20 x 20 otherwise.
    static CGSize sizeForStyle(UIActivityIndicatorViewStyle style);

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return m_style; }
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
    // Nil: the style's colour (white, or grey for the grey style).
    std::shared_ptr<UIColor> color() const;
    void setColor(std::shared_ptr<UIColor> color);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // The brightest spoke, 0 at the top going clockwise, from the clock while animating.
    int leadingSpoke() const;

    CGSize sizeThatFits(CGSize) const override { return sizeForStyle(m_style); }
    CGSize intrinsicContentSize() const override { return sizeForStyle(m_style); }
    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }

private:
    void cancelTimer();

    std::shared_ptr<UIColor> m_color;
    uint64_t m_timer { 0 };
    double m_startTime { 0 };
    UIActivityIndicatorViewStyle m_style { UIActivityIndicatorViewStyle::White };
    bool m_hidesWhenStopped { true };
    bool m_animating { false };
};
