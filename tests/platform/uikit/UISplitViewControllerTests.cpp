/*
 * Checks how a split view controller chooses, lays out and announces its columns when it is the
 * root of a window. The device idiom comes from shared DeviceSettings and is set before the split
 * controller is built. Setting the root and laying out the view then produces the appearance
 * calls, which the tests collect with take().
 */
#include "ControllerTestSupport.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISplitViewController.h"

namespace {

class SplitViewTest : public ControllerTest {
protected:
    void TearDown() override
    {
        ControllerTest::TearDown();
        // The idiom is shared by the whole process, so a test that leaves Pad set would change the
        // layout in later tests.
        DeviceSettings::shared().reset();
    }
};

TEST_F(SplitViewTest, APhoneShowsTheFirstColumnOverTheWholeScreenAPadBoth)
{
    struct Case {
        UIUserInterfaceIdiom idiom;
        CGRect master;
        std::optional<CGRect> detail;
        std::vector<std::string> appearing;
    };
    // The window is 320 points wide and the first column takes all of it, so on a pad the second
    // column is present with width 0. Both views load before either appears, and the appearance
    // calls go column by column within each stage.
    const Case cases[] = {
        { UIUserInterfaceIdiom::Phone, CGRectMake(0, 0, 320, 568), std::nullopt,
            { "master viewDidLoad", "master viewWillAppear", "master viewDidAppear" } },
        { UIUserInterfaceIdiom::Pad, CGRectMake(0, 0, 320, 568), CGRectMake(320, 0, 0, 568),
            { "master viewDidLoad", "detail viewDidLoad", "master viewWillAppear", "detail viewWillAppear",
                "master viewDidAppear", "detail viewDidAppear" } },
    };
    for (const auto& c : cases) {
        DeviceSettings::shared().setIdiom(c.idiom);
        auto split = std::make_shared<UISplitViewController>();
        auto master = make("master");
        auto detail = make("detail");
        // Null entries and repeats are dropped, and the remaining controllers keep their order.
        split->setViewControllers({ master, nullptr, master, detail });
        EXPECT_EQ(split->viewControllers(), (std::vector<std::shared_ptr<UIViewController>> { master, detail }));
        UIViewController::setRootViewControllerOfWindow(window, split);
        split->view()->layoutIfNeeded();
        EXPECT_EQ(take(), c.appearing);
        EXPECT_EQ(master->view()->frame(), c.master);
        // The loaded check comes first because asking for the view would load it, as in UIKit, and
        // on a phone the second column must stay unloaded.
        EXPECT_EQ(detail->isViewLoaded() && detail->view()->superview() != nullptr, c.detail.has_value());
        if (c.detail) {
            EXPECT_EQ(detail->view()->frame(), *c.detail);
        }
        EXPECT_EQ(detail->splitViewController(), split);
        // Removing the root can log further calls; they are discarded so that the next case starts
        // with an empty log.
        UIViewController::setRootViewControllerOfWindow(window, nullptr);
        take();
    }
}

TEST_F(SplitViewTest, ANavigationControllerInsideReachesItAndKeepsItsBarBelowTheStatusBar)
{
    auto list = make("list");
    auto navigation = UINavigationController::initWithRootViewController(list);
    auto split = std::make_shared<UISplitViewController>();
    split->setViewControllers({ navigation });
    UIViewController::setRootViewControllerOfWindow(window, split);
    split->view()->layoutIfNeeded();
    // The split view is laid out first so that the navigation view has its final frame before it
    // places its bar.
    navigation->view()->layoutIfNeeded();
    EXPECT_EQ(list->splitViewController(), split);
    EXPECT_EQ(split->viewControllers().back(), navigation);
    EXPECT_EQ(navigation->navigationBar()->frame(), CGRectMake(0, 20, 320, 44));
    EXPECT_EQ(make("apart")->splitViewController(), nullptr);

    // A column that already belongs to another container is refused.
    qv::LogCapture quiet(true);
    auto other = std::make_shared<UISplitViewController>();
    // The list already belongs to the navigation controller, so the new split controller ends up
    // with no columns.
    other->setViewControllers({ list });
    EXPECT_TRUE(other->viewControllers().empty());
}

} // namespace
