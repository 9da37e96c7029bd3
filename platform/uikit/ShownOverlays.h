#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace qv {

// Panels shown over a window on an overlay of their own (alerts, action sheets), oldest first; the list keeps them
// alive while they are on screen. A panel and its overlay hold each other until the panel is dismissed, so letting go
// of the list (a test reset, the platform stopping) first takes every panel and its overlay off the screen.
template<class Panel> class ShownOverlays {
public:
    ShownOverlays() = default;
    ~ShownOverlays() { takeAllOff(); }
    ShownOverlays(const ShownOverlays&) = delete;
    ShownOverlays& operator=(const ShownOverlays&) = delete;

    std::vector<std::shared_ptr<Panel>>& list() { return m_list; }

    void takeAllOff()
    {
        for (auto& panel : std::exchange(m_list, {})) {
            if (auto overlay = panel->superview())
                overlay->removeFromSuperview();
            panel->removeFromSuperview();
        }
    }
    static void reset(ShownOverlays& shown) { shown.takeAllOff(); }

private:
    std::vector<std::shared_ptr<Panel>> m_list;
};

} // namespace qv
