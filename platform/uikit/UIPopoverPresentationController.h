#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

#include <cstdint>
#include <memory>

class UIView;

enum UIPopoverArrowDirection : uint32_t {
    UIPopoverArrowDirectionUp = 1 << 0,
    UIPopoverArrowDirectionDown = 1 << 1,
    UIPopoverArrowDirectionLeft = 1 << 2,
    UIPopoverArrowDirectionRight = 1 << 3,
    UIPopoverArrowDirectionAny = 15,
};

// Where a controller presented as a popover on a pad points. The panel itself is placed by the presentation.
class UIPopoverPresentationController : public NSObject {
    QV_OBJECT(UIPopoverPresentationController, NSObject)
public:
    UIPopoverPresentationController() = default;

    std::shared_ptr<UIView> sourceView() const { return m_sourceView.lock(); }
    void setSourceView(const std::shared_ptr<UIView>& view) { m_sourceView = view; }
    CGRect sourceRect() const { return m_sourceRect; }
    void setSourceRect(CGRect rect) { m_sourceRect = rect; }
    uint32_t permittedArrowDirections() const { return m_arrowDirections; }
    void setPermittedArrowDirections(uint32_t directions) { m_arrowDirections = directions; }
    // Held weakly; told nothing here, kept for whoever asks.
    std::shared_ptr<NSObject> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NSObject>& delegate) { m_delegate = delegate; }

private:
    std::weak_ptr<UIView> m_sourceView;
    std::weak_ptr<NSObject> m_delegate;
    CGRect m_sourceRect {};
    uint32_t m_arrowDirections { UIPopoverArrowDirectionAny };
};
