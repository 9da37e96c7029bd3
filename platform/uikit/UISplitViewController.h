#pragma once

#include "platform/uikit/UIViewController.h"

#include <memory>
#include <vector>

// A container of a master and a detail controller side by side, as the Settings app's root. On a phone it is
// collapsed: only the first controller shows, covering the container. On a pad the first is a column of
// kPrimaryColumnWidth points on the left and the last fills the rest.
class UISplitViewController : public UIViewController {
    QV_OBJECT(UISplitViewController, UIViewController)
public:
    static constexpr CGFloat kPrimaryColumnWidth = 320;

    UISplitViewController() = default;

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return m_controllers; }
    // One or two controllers; nulls and repeats are left out, and a controller that already has a parent other
    // than this one is refused (with a log line).
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers);
    bool isCollapsed() const;

    void viewDidLoad() override;
    void layoutContainedViews() override;
    std::vector<std::shared_ptr<UIViewController>> childViewControllersForAppearance() const override;

private:
    // The controllers whose views show.
    std::vector<std::shared_ptr<UIViewController>> shownControllers() const;
    void placeViews();

    std::vector<std::shared_ptr<UIViewController>> m_controllers;
};
