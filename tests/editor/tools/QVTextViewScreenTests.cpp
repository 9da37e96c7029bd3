// Text boxes on the simulated phone, driven by touches: a drag on the label moves the box, a drag on the handle
// turns and scales it, a tap on the active label asks for editing, the delete button removes it.

#include "editor/tools/text/QVTextLabel.h"
#include "editor/tools/text/QVTextTool.h"
#include "editor/tools/text/QVTextView.h"
#include "editor/views/QVCircleView.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include "support/EditorScreenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class TextBoxScreen : public EditorScreenFixture {
protected:
    TextBoxScreen()
        : EditorScreenFixture({ .bundleFonts = true })
    {
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EditorScreenFixture::SetUp());
        working = std::make_shared<UIView>(host->view()->bounds());
        working->setBackgroundColor(UIColor::colorWithRed(0.55, 0.7, 0.85, 1));
        host->view()->addSubview(working);
        tool = std::make_shared<QVTextTool>();
        tapToken = NSNotificationCenter::defaultCenter()->addObserverForName(QVTextView::kActiveViewDidTapNotification,
            nullptr, nullptr,
            [this](const std::shared_ptr<NSNotification>& note) { tapped.push_back(note->object()); });
    }

    void TearDown() override
    {
        NSNotificationCenter::defaultCenter()->removeObserver(tapToken);
        working.reset();
        EditorScreenFixture::TearDown();
    }

    std::shared_ptr<QVTextView> addBox(const std::string& text, CGPoint centre)
    {
        auto box = std::make_shared<QVTextView>();
        box->initWithTool(tool.get());
        box->setText(text);
        box->setFillColor(UIColor::whiteColor());
        box->setBorderColor(UIColor::blackColor());
        box->setBorderWidth(0.3);
        box->sizeToFitWithMaxWidth(200, 40);
        box->setCenter(centre);
        working->addSubview(box);
        QVTextView::setActiveTextView(box);
        device->runUntilIdle();
        return box;
    }

    CGPoint onScreen(const UIView& view, CGPoint point) const { return view.convertPointToView(point, nullptr); }
    CGPoint centreOnScreen(const UIView& view) const
    {
        const CGRect b = view.bounds();
        return onScreen(view, CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2));
    }

    // Where a drag from `from` to `to` ends for a pan, which counts only what follows its first movement.
    static CGPoint panEnd(CGPoint from, CGPoint to)
    {
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        const double kept = (length - UIPanGestureRecognizer::kHysteresis) / length;
        return CGPointMake(from.x + (to.x - from.x) * kept, from.y + (to.y - from.y) * kept);
    }

    std::shared_ptr<UIView> working;
    std::shared_ptr<QVTextTool> tool;
    std::shared_ptr<NSObject> tapToken;
    std::vector<std::shared_ptr<NSObject>> tapped;
};

TEST_F(TextBoxScreen, DragTurnTapAndDeleteByTouch)
{
    auto below = addBox("Below", CGPointMake(160, 300));
    auto box = addBox("Hello", CGPointMake(160, 160));
    ASSERT_TRUE(box->deleteButton()->currentImage()) << "the delete image comes from the tool's resources";
    EXPECT_TRUE(box->active());
    EXPECT_FALSE(below->active());

    // Move by the label.
    const CGPoint start = centreOnScreen(*box->label());
    const CGPoint before = box->center();
    const CGPoint moved = panEnd(start, CGPointMake(start.x + 40, start.y - 30));
    driver->drag(start, CGPointMake(start.x + 40, start.y - 30));
    EXPECT_NEAR(box->center().x, before.x + moved.x - start.x, 0.5);
    EXPECT_NEAR(box->center().y, before.y + moved.y - start.y, 0.5);

    // The handle dragged outward along its own direction, then swept a quarter turn around the centre.
    const CGPoint centre = onScreen(*working, box->center());
    const double scale = box->scale();
    struct Drag {
        const char* name;
        double turn;
        double stretch;
    };
    for (const Drag& d : { Drag { "outward", 0, 2 }, Drag { "around", M_PI / 2, 1 } }) {
        const CGPoint handle = centreOnScreen(*box->circleView());
        const CGPoint v = CGPointMake(handle.x - centre.x, handle.y - centre.y);
        const double c = std::cos(d.turn) * d.stretch, s = std::sin(d.turn) * d.stretch;
        const CGPoint to = CGPointMake(centre.x + c * v.x - s * v.y, centre.y + s * v.x + c * v.y);
        const CGPoint w = CGPointMake(panEnd(handle, to).x - centre.x, panEnd(handle, to).y - centre.y);
        const double arg = box->arg() + std::atan2(w.y, w.x) - std::atan2(v.y, v.x);
        const double expected = box->scale() * std::hypot(w.x, w.y) / std::hypot(v.x, v.y);
        // Slow, so that the pan starts within a small step past its first movement.
        driver->drag(handle, to, 1.0);
        EXPECT_NEAR(box->arg(), arg, 0.01) << d.name;
        EXPECT_NEAR(box->scale(), expected, 0.01 * expected) << d.name;
        EXPECT_NEAR(onScreen(*working, box->center()).x, centre.x, 0.5) << d.name;
    }
    EXPECT_GT(box->scale(), 1.5 * scale);
    EXPECT_GT(box->arg(), 1.2);
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"); folder && *folder) {
        std::string error;
        EXPECT_TRUE(device->saveScreenshot((fs::path(folder) / "text-boxes.png").string(), &error)) << error;
    }

    // A tap on the other box's label activates it; a tap on the active one asks for editing.
    driver->tap(centreOnScreen(*below->label()));
    EXPECT_TRUE(below->active());
    EXPECT_FALSE(box->active());
    EXPECT_TRUE(tapped.empty());
    driver->tap(centreOnScreen(*below->label()));
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_EQ(tapped[0], below);

    // Its delete button hands the activity to the box left.
    ASSERT_TRUE(driver->tapView(*below->deleteButton()));
    EXPECT_EQ(below->superview(), nullptr);
    EXPECT_EQ(QVTextView::activeTextView(), box);
    EXPECT_TRUE(box->active());
}

} // namespace
