/*
 * Checks the status bar's frame, the routing of URLs to a handler, and what happens when the
 * device turns. A turn goes from the device's orientation to the application's status bar and on
 * to the controllers, which write lines that the tests collect with take(). The controller on
 * screen can refuse a turn, and the rotation's end is reported only after the clock moves.
 * Application and device are shared objects, so each test puts back what it changed.
 */
#include "ControllerTestSupport.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/InterfaceRotation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"

using Lines = std::vector<std::string>;

TEST(ApplicationTest, StatusBarFrameRunsAlongTheInterfaceTop)
{
    auto app = UIApplication::sharedApplication();
    struct Case {
        UIInterfaceOrientation orientation;
        CGRect frame;
    };
    // Frames stay in the upright 320 x 568 space whatever the interface does, so the bar moves to
    // another edge. In LandscapeLeft it is a 20-wide strip at x = 320 - 20 = 300; upside down it
    // starts at y = 568 - 20 = 548.
    for (const Case& c : std::vector<Case> {
             { UIInterfaceOrientation::Portrait, CGRectMake(0, 0, 320, 20) },
             { UIInterfaceOrientation::PortraitUpsideDown, CGRectMake(0, 548, 320, 20) },
             { UIInterfaceOrientation::LandscapeLeft, CGRectMake(300, 0, 20, 568) },
             { UIInterfaceOrientation::LandscapeRight, CGRectMake(0, 0, 20, 568) },
         }) {
        app->setStatusBarOrientation(c.orientation);
        CGRect frame = app->statusBarFrame();
        EXPECT_TRUE(CGRectEqualToRect(frame, c.frame)) << static_cast<int>(c.orientation);
        EXPECT_EQ(std::min(frame.size.width, frame.size.height), 20);
    }
    app->setStatusBarOrientation(UIInterfaceOrientation::Portrait);
    app->setStatusBarHidden(true);
    EXPECT_TRUE(CGRectEqualToRect(app->statusBarFrame(), CGRectMake(0, 0, 0, 0)));
    app->setStatusBarHidden(false);
}

TEST(ApplicationTest, URLsGoThroughTheInstalledAppHook)
{
    auto app = UIApplication::sharedApplication();
    std::vector<std::string> asked;
    EXPECT_FALSE(app->openURL("cydia://package/x")); // no registry plugged in yet
    // One handler serves both questions: the flag is true for a request to open and false for one
    // that only asks whether it could. Its answer becomes the caller's result.
    app->setURLHandler([&](const std::string& url, bool open) {
        asked.push_back((open ? "open " : "can ") + url);
        return url.rfind("instagram:", 0) == 0;
    });
    EXPECT_TRUE(app->canOpenURL("instagram://app"));
    EXPECT_FALSE(app->canOpenURL("cydia://package/x"));
    EXPECT_TRUE(app->openURL("instagram://app"));
    // Malformed URLs are turned down before the handler sees them: none of these five appears in
    // the list compared below. The scheme must be there, start with a letter and hold no space.
    for (const char* bad : { "", "no scheme", ":x", "1http://a", "ht tp://a" })
        EXPECT_FALSE(app->openURL(bad)) << bad;
    EXPECT_EQ(asked, (Lines { "can instagram://app", "can cydia://package/x", "open instagram://app" }));
    // The handler captures a local list by reference, so it must be taken out of the shared
    // application before the test returns.
    app->setURLHandler({});
}

class RotationTest : public ControllerTest {
protected:
    void TearDown() override
    {
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::Portrait);
        advance(1);
        // Begin and end calls are counted, so a test that stopped early may leave the device still
        // generating. Looping until the flag drops evens out any number of them.
        while (UIDevice::currentDevice()->isGeneratingDeviceOrientationNotifications())
            UIDevice::currentDevice()->endGeneratingDeviceOrientationNotifications();
        ControllerTest::TearDown();
    }
};

TEST_F(RotationTest, TurningTheDeviceNotifiesObserversAndRotatesTheControllers)
{
    auto root = make("A");
    UIViewController::setRootViewControllerOfWindow(window, root);
    // take() returns the lines gathered so far and empties the list, so what appearing logged does
    // not mix with the rotation's lines.
    take();
    int notes = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        UIDeviceOrientationDidChangeNotification, nullptr, nullptr, [&](auto&) { ++notes; });
    auto device = UIDevice::currentDevice();

    // Without generating notifications the interface still turns, but nobody hears of it.
    device->setOrientation(UIDeviceOrientation::LandscapeLeft);
    EXPECT_EQ(notes, 0);
    // Device and interface turn opposite ways: when the device goes to its left, the interface
    // must go to its right to stay upright.
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientation::LandscapeRight);
    EXPECT_EQ(take(), (Lines { "A willRotate" }));
    // The view's own bounds are landscape, 568 x 320, while its frame, measured in the window,
    // still covers the upright 320 x 568. The frame comes out of a rotation, hence the small
    // tolerance.
    EXPECT_EQ(root->view()->bounds().size.width, 568);
    EXPECT_EQ(root->view()->bounds().size.height, 320);
    CGRect frame = root->view()->frame();
    EXPECT_NEAR(frame.origin.x, 0, 1e-6);
    EXPECT_NEAR(frame.origin.y, 0, 1e-6);
    EXPECT_NEAR(frame.size.width, 320, 1e-6);
    EXPECT_NEAR(frame.size.height, 568, 1e-6);
    advance(1);
    // didRotate waits for the end of the animation; before the clock moved, only willRotate had
    // been written.
    EXPECT_EQ(take(), (Lines { "A didRotate" }));

    device->beginGeneratingDeviceOrientationNotifications();
    device->setOrientation(UIDeviceOrientation::Portrait);
    EXPECT_EQ(notes, 1);
    advance(1);
    EXPECT_EQ(take(), (Lines { "A willRotate", "A didRotate" }));
    EXPECT_EQ(root->view()->bounds().size.width, 320);
    // Face up has no interface orientation: observers hear of it, nothing turns.
    device->setOrientation(UIDeviceOrientation::FaceUp);
    EXPECT_EQ(notes, 2);
    advance(1);
    EXPECT_TRUE(take().empty());
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(RotationTest, AControllerThatRefusesTheOrientationKeepsTheInterface)
{
    auto root = make("A");
    root->supported = UIInterfaceOrientationMaskPortrait;
    UIViewController::setRootViewControllerOfWindow(window, root);
    take();
    // Refusing must stop the whole turn: no callbacks, no new status bar orientation and no new
    // size, even after time has passed.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::LandscapeRight);
    advance(1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientation::Portrait);
    EXPECT_EQ(root->view()->bounds().size.width, 320);
}

TEST_F(RotationTest, ThePresentedControllerDecidesAndTurnsWithTheRoot)
{
    auto root = make("A");
    auto presented = make("B");
    UIViewController::setRootViewControllerOfWindow(window, root);
    root->presentViewController(presented, false);
    take();
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::LandscapeLeft);
    advance(1);
    // The root's view left the window under the full-screen presentation; only B turns now.
    EXPECT_EQ(take(), (Lines { "B willRotate", "B didRotate" }));
    EXPECT_EQ(presented->view()->bounds().size.width, 568);
    // Back on screen after the dismissal, the root takes the current orientation.
    root->dismissViewControllerAnimated(false);
    EXPECT_EQ(root->view()->bounds().size.width, 568);
}
