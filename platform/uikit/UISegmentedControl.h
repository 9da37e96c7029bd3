#pragma once

#include "platform/uikit/UIControl.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

class UIImage;

inline constexpr long UISegmentedControlNoSegment = -1;

// A row of segments showing a title or an image; one may be selected. A tap on an enabled segment selects it and
// sends ValueChanged when the selection changed (every time when momentary, where the selection is not shown).
// Selecting by code sends nothing.
class UISegmentedControl : public UIControl {
    QV_OBJECT(UISegmentedControl, UIControl)
public:
    using Item = std::variant<std::string, std::shared_ptr<UIImage>>;
    static constexpr CGFloat kDefaultHeight = 29;

    UISegmentedControl();
    explicit UISegmentedControl(CGRect frame);
    // initWithItems: the frame fits the items.
    explicit UISegmentedControl(const std::vector<Item>& items);

    size_t numberOfSegments() const { return m_segments.size(); }
    // Indices beyond the end append.
    void insertSegmentWithTitle(const std::string& title, size_t index, bool animated = false);
    void insertSegmentWithImage(std::shared_ptr<UIImage> image, size_t index, bool animated = false);
    // Out-of-range indices are ignored.
    void removeSegmentAtIndex(size_t index, bool animated = false);
    void removeAllSegments();

    void setTitle(const std::string& title, size_t index);
    // Empty for a segment without a title or out of range.
    std::string titleForSegmentAtIndex(size_t index) const;
    void setImage(std::shared_ptr<UIImage> image, size_t index);
    std::shared_ptr<UIImage> imageForSegmentAtIndex(size_t index) const;
    // 0: an equal share of the width left by the segments of fixed width.
    void setWidth(CGFloat width, size_t index);
    CGFloat widthForSegmentAtIndex(size_t index) const;
    void setEnabled(bool enabled, size_t index);
    bool isEnabledForSegmentAtIndex(size_t index) const;
    using UIControl::setEnabled;

    long selectedSegmentIndex() const { return m_selectedIndex; }
    // UISegmentedControlNoSegment or a valid index; anything else is ignored. No event.
    void setSelectedSegmentIndex(long index);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool momentary);

    // The segment's rectangle in the bounds.
    CGRect rectForSegmentAtIndex(size_t index) const;
    // The segment under a point in the bounds, or UISegmentedControlNoSegment.
    long segmentIndexAtPoint(CGPoint point) const;

    bool beginTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    bool continueTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;
    bool allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const override;

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }
    void tintColorDidChange() override { setNeedsDisplay(); }
    std::string description() const override;

private:
    struct Segment {
        Item item;
        CGFloat width { 0 };
        bool enabled { true };
    };
    void insertSegment(Item item, size_t index);
    std::vector<CGFloat> segmentWidths() const;

    std::vector<Segment> m_segments;
    long m_selectedIndex { UISegmentedControlNoSegment };
    long m_trackedIndex { UISegmentedControlNoSegment };
    bool m_momentary { false };
};
