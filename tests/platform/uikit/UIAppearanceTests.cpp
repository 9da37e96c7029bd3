/*
 * Sets appearance values on proxies, puts views under a controller and checks which values arrive
 * once that controller becomes the window's root. Values are applied on entering a window, so the
 * order of setting the proxies, building the tree and attaching the root matters. The proxies are
 * shared by the whole process, so each test clears them at its end.
 */
#include "ControllerTestSupport.h"

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISwitch.h"

namespace {

class OwnController : public UIViewController {
    QV_OBJECT_NAMED(OwnController, "AppearanceTestOwnController", UIViewController)
};

class AppearanceTest : public ControllerTest {
protected:
    // Registers the controller class with the runtime once, before the first test uses its class
    // object as a container.
    static void SetUpTestSuite() { ObjCRuntime::shared().registerClass<OwnController>(); }
    void TearDown() override
    {
        // Without the reset, the green tint set for every UIView would reach views in later tests.
        UIAppearance::reset();
        ControllerTest::TearDown();
    }
};

TEST_F(AppearanceTest, ViewsTakeTheValuesOfTheirContainerWhenTheyEnterAWindow)
{
    UIAppearance::appearanceWhenContainedIn(UILabel::staticClass(), OwnController::staticClass())
        .setTextColor(UIColor::whiteColor());
    UIAppearance::appearanceWhenContainedIn(UISwitch::staticClass(), OwnController::staticClass())
        .setOnTintColor(UIColor::redColor());
    UIAppearance::appearance(UIView::staticClass()).setTintColor(UIColor::greenColor());
    // The null class also takes a tint, but the label below must end up green, not blue: the value
    // set for UIView wins over this one.
    UIAppearance::appearance(nullptr).setTintColor(UIColor::blueColor());

    auto own = std::make_shared<OwnController>();
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 20));
    auto toggle = std::make_shared<UISwitch>();
    own->view()->addSubview(label);
    own->view()->addSubview(toggle);
    EXPECT_FALSE(label->textColor()->isEqual(UIColor::whiteColor())) << "not in a window yet";
    UIViewController::setRootViewControllerOfWindow(window, own);
    EXPECT_TRUE(label->textColor()->isEqual(UIColor::whiteColor()));
    EXPECT_TRUE(toggle->onTintColor()->isEqual(UIColor::redColor()));
    EXPECT_TRUE(label->tintColor()->isEqual(UIColor::greenColor())) << "every view takes the unconditional one";

    // A value set afterwards wins; outside the container the contained values do not apply.
    label->setTextColor(UIColor::blackColor());
    EXPECT_TRUE(label->textColor()->isEqual(UIColor::blackColor()));
    auto outside = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 20));
    window->addSubview(outside);
    EXPECT_FALSE(outside->textColor()->isEqual(UIColor::whiteColor()));
}

} // namespace
