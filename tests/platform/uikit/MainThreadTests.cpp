/*
 * Checks that UIKit objects refuse changes made off the main thread, and that a render snapshot
 * can be drawn on another one. The parameterised test makes each change on the main thread first
 * and then on a worker, where the process must die with a message containing "main-thread
 * objects". The snapshot test copies a view's layer on the main thread and lets a worker draw the
 * copy into an image context of its own.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/LayerRenderer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UIView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// Joins before it returns, so body may capture the caller's locals by reference and its results
// are visible afterwards.
void onAnotherThread(const std::function<void()>& body) { std::thread(body).join(); }

struct MutatorCase {
    // Becomes part of the gtest name, so it must be unique and free of spaces and punctuation.
    std::string name;
    std::function<void()> change;
};

class MainThreadOnly : public ::testing::TestWithParam<MutatorCase> {
protected:
    void SetUp() override
    {
#if !defined(QV_CHECK_MAIN_THREAD)
        // Without the macro nothing would die off the main thread, so the death test has nothing
        // to look for.
        GTEST_SKIP() << "checked in the sanitizer builds only";
#endif
        // The checked mutators run on this thread: it is the main one.
        ASSERT_TRUE(qv::isMainThread());
        // The threadsafe style runs the death test in a freshly started process instead of
        // carrying on from a bare fork, which suits a body that starts a thread.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_P(MainThreadOnly, AChangeFromAnotherThreadStopsWhereItIsMade)
{
    // On the main thread the same change is fine.
    GetParam().change();
    EXPECT_DEATH(onAnotherThread(GetParam().change), "main-thread objects");
}

INSTANTIATE_TEST_SUITE_P(Mutators, MainThreadOnly,
    ::testing::Values(MutatorCase { "ViewFrame",
                          [] {
                              auto view = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
                              view->setFrame(CGRectMake(1, 2, 3, 4));
                          } },
        MutatorCase { "ViewHierarchy",
            [] {
                auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
                parent->addSubview(std::make_shared<UIView>(CGRectMake(0, 0, 5, 5)));
            } },
        MutatorCase { "LayerContents",
            [] {
                auto layer = std::make_shared<CALayer>();
                layer->setBackgroundColor(UIColor::redColor());
            } },
        MutatorCase { "ControlState",
            [] {
                auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 10, 10));
                button->setEnabled(false);
            } }),
    [](const ::testing::TestParamInfo<MutatorCase>& info) { return info.param.name; });

TEST(MainThreadOnlySnapshot, AWorkerRendersASnapshotTakenOnTheMainThread)
{
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 20, 20));
    view->setBackgroundColor(UIColor::blueColor());
    // Taken before the worker starts; the worker then reads this copy and does not touch the view.
    auto snapshot = view->layer()->makeRenderSnapshot(qv::uikit::now());
    ASSERT_TRUE(snapshot);
    std::shared_ptr<UIImage> image;
    onAnotherThread([&] {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(20, 20), false, 1);
        qv::renderLayerInContext(*snapshot, UIGraphicsGetCurrentContext());
        image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
    });
    EXPECT_TRUE(image);
}

} // namespace
