/*
 * Gives controller tests a controller that records its lifecycle and rotation calls, and a fixture
 * that reads them back. Controllers from make share the fixture's log, so one vector holds the
 * calls of several controllers in the order they happened, each prefixed with the controller's
 * name, as in "a viewDidLoad". take empties that log, so a test can check one step at a time.
 */
#pragma once

#include "support/UIKitTest.h"

#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

using CallLog = std::shared_ptr<std::vector<std::string>>;

// A controller that writes its lifecycle calls into a shared log.
class RecordingController : public UIViewController {
public:
    RecordingController(std::string name, CallLog log)
        : m_name(std::move(name))
        , m_log(std::move(log))
    {
    }
    void viewDidLoad() override { add("viewDidLoad"); }
    void viewWillAppear(bool) override { add("viewWillAppear"); }
    void viewDidAppear(bool) override { add("viewDidAppear"); }
    void viewWillDisappear(bool) override { add("viewWillDisappear"); }
    void viewDidDisappear(bool) override { add("viewDidDisappear"); }
    void willRotateToInterfaceOrientation(UIInterfaceOrientation, double) override { add("willRotate"); }
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation) override { add("didRotate"); }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override { return supported; }
    void add(const std::string& what) { m_log->push_back(m_name + " " + what); }

    UIInterfaceOrientationMask supported { UIInterfaceOrientationMaskAll };

private:
    std::string m_name;
    CallLog m_log;
};

class ControllerTest : public UIKitTest {
protected:
    std::shared_ptr<RecordingController> make(const std::string& name)
    {
        return std::make_shared<RecordingController>(name, log);
    }
    // The calls logged since the last take.
    std::vector<std::string> take()
    {
        auto lines = *log;
        // The vector is emptied in place, not replaced, because the controllers hold the same one.
        log->clear();
        return lines;
    }
    void TearDown() override
    {
        // Detaches the root controller before the base fixture is torn down. Calls this causes can
        // still be logged, as log outlives TearDown.
        if (window)
            UIViewController::setRootViewControllerOfWindow(window, nullptr);
        UIKitTest::TearDown();
    }

    CallLog log { std::make_shared<std::vector<std::string>>() };
};
