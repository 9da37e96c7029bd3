#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class UIColor;

// The thin outline around the turned preview. It covers its superview so the outline may reach anywhere in it.
class QVRotatePanel : public UIView {
    QV_OBJECT(QVRotatePanel, UIView)
public:
    QVRotatePanel() = default;

    // A panel over the whole of `superview`, outlining `frame`, added to it. Nullptr without a superview.
    static std::shared_ptr<QVRotatePanel> initWithSuperview(const std::shared_ptr<UIView>& superview, CGRect frame);

    const std::shared_ptr<UIColor>& gridColor() const { return m_gridColor; }
    void setGridColor(std::shared_ptr<UIColor> color);
    CGRect gridRect() const { return m_gridRect; }
    void setGridRect(CGRect rect);

    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }

private:
    std::shared_ptr<UIColor> m_gridColor;
    CGRect m_gridRect {};
};
