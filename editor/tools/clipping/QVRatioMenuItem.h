#pragma once

#include "editor/framework/QVToolbarMenuItem.h"

#include <memory>

class QVRatio;

// A crop preset's tile: the preset's title under the photo cut to its ratio.
class QVRatioMenuItem : public QVToolbarMenuItem {
    QV_OBJECT(QVRatioMenuItem, QVToolbarMenuItem)
public:
    QVRatioMenuItem() = default;
    explicit QVRatioMenuItem(CGRect frame)
        : QVToolbarMenuItem(frame)
    {
    }

    const std::shared_ptr<QVRatio>& ratio() const { return m_ratio; }
    // A different object is stored and shown; the same one again does nothing.
    void setRatio(std::shared_ptr<QVRatio> ratio);
    // Title from the ratio; the icon reshaped around its centre to the ratio within 50 x 50 points.
    void refreshViews();
    // Turns the ratio between landscape and portrait, reshaping the icon over 0.2 s.
    void changeOrientation();

    static constexpr CGFloat kIconSide = 50;

private:
    std::shared_ptr<QVRatio> m_ratio;
};
