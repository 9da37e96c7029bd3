// The sticker tools: sticker views on a plain working view (geometry, activation, deletion, the handle's rotate and
// scale, touches in the margin, painting), then the tool in the editor on the simulated phone.

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/UIView+QVImageToolInfo.h"
#include "editor/tools/sticker/QVBEmoTool.h"
#include "editor/tools/sticker/QVBEmoView.h"
#include "editor/tools/sticker/QVStickerTool.h"
#include "editor/tools/sticker/QVStickerView.h"
#include "editor/views/QVCircleView.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

namespace {

using State = UIGestureRecognizerState;
using testimages::RGBA;
using testimages::samePixels;

constexpr double kPi = std::numbers::pi;

// Building takes two steps: make_shared gives a bare view, and initWithImage adds the parts and
// sizes it round the image. A null image is allowed here. The result has no superview and is not
// yet active, so the caller does both, as place() does.
template<class View> std::shared_ptr<View> makeSticker(const std::shared_ptr<UIImage>& image)
{
    auto view = std::make_shared<View>();
    view->initWithImage(image, nullptr);
    return view;
}

// The active sticker is static state held once per class, so it would pass from one test to the
// next. The fixture clears it for both QVStickerView and QVBEmoView before and after each test,
// and gives each test its own working view.
class StickerView : public ::testing::Test {
protected:
    void SetUp() override
    {
        working = std::make_shared<UIView>(CGRectMake(0, 0, 300, 400));
        QVStickerView::setActiveStickerView(nullptr);
        QVBEmoView::setActiveBEmoView(nullptr);
    }
    void TearDown() override
    {
        QVStickerView::setActiveStickerView(nullptr);
        QVBEmoView::setActiveBEmoView(nullptr);
    }

    // A 100 x 50 sticker centred at (150, 200), placed as the tool does and made active.
    template<class View = QVStickerView> std::shared_ptr<View> place(CGPoint centre = CGPointMake(150, 200))
    {
        // At scale 1 this sticker is 132 x 82 with its margin, so the default centre puts its
        // frame at (84, 159). It joins the working view before makeActive(), which brings it to
        // the front among its siblings. Each call therefore leaves the newest sticker frontmost
        // and active, and hides the handles of the one of the same class that was active before.
        auto view = makeSticker<View>(testimages::solid(100, 50, { 200, 30, 30, 255 }));
        view->setCenter(centre);
        working->addSubview(view);
        view->makeActive();
        return view;
    }

    std::shared_ptr<UIView> working;
};

// Compares each component on its own with an absolute tolerance, so a failure names the coordinate
// that is off.
void expectRect(CGRect actual, CGRect expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

TEST_F(StickerView, ANewStickerHasItsMarginAndItsHandlesOnTheImageCorners)
{
    auto view = makeSticker<QVStickerView>(testimages::solid(100, 50, { 0, 0, 0, 255 }));
    // A margin of 16 points surrounds the image: 100 + 32 by 50 + 32. Each 32-point handle is
    // centred on an image corner: the delete button at (16, 16), the circle at (16 + 100, 16 + 50)
    // = (116, 66).
    expectRect(view->frame(), CGRectMake(0, 0, 132, 82));
    expectRect(view->imageView()->frame(), CGRectMake(16, 16, 100, 50));
    expectRect(view->deleteButton()->frame(), CGRectMake(0, 0, 32, 32));
    expectRect(view->circleView()->frame(), CGRectMake(100, 50, 32, 32));
    EXPECT_EQ(view->scale(), 1.0);
    EXPECT_EQ(view->arg(), 0.0);
    EXPECT_EQ(view->circleView()->radius(), 0.7);
    EXPECT_EQ(view->circleView()->borderWidth(), 5);
    EXPECT_FALSE(view->deleteButton()->isHidden());
    EXPECT_FALSE(view->circleView()->isHidden());
}

TEST_F(StickerView, ScalingKeepsTheCentreAndTheHandlesOnScreenSize)
{
    // The tool's fit into half of a 300 x 400 working view: min(150 / 132, 200 / 82).
    auto view = place();
    // The width decides: 150 / 132 is 1.136, while 200 / 82 is 2.439.
    const double fit = std::min(150.0 / 132, 200.0 / 82);
    EXPECT_NEAR(fit, 1.136, 1e-3);
    view->setScale(fit);
    // Only the image grows with the scale and the margin stays at 16 points a side: 100 x 1.136 +
    // 32 = 145.6 and 50 x 1.136 + 32 = 88.8. Multiplying the whole 132 x 82 instead would give 150
    // x 93.2.
    EXPECT_NEAR(view->bounds().size.width, 145.6, 0.05);
    EXPECT_NEAR(view->bounds().size.height, 88.8, 0.05);
    EXPECT_NEAR(view->center().x, 150, 1e-9);
    EXPECT_NEAR(view->center().y, 200, 1e-9);
    const CGSize size = view->bounds().size;
    EXPECT_NEAR(view->circleView()->center().x, size.width - 16, 1e-9);
    EXPECT_NEAR(view->circleView()->center().y, size.height - 16, 1e-9);
    EXPECT_EQ(view->circleView()->bounds().size, CGSizeMake(32, 32));
    EXPECT_EQ(view->deleteButton()->center(), CGPointMake(16, 16));
    // Border and corner radius are divided by the scale, so that either one times the scale stays
    // at 1 and 3 whatever the size of the sticker.
    EXPECT_NEAR(view->imageView()->layer()->borderWidth(), 1 / fit, 1e-9);
    EXPECT_NEAR(view->imageView()->layer()->cornerRadius(), 3 / fit, 1e-9);
}

TEST_F(StickerView, TheHandleTurnsAndScalesAroundTheCentre)
{
    // The handle starts at (200, 225): v = (50, 25) from the centre (150, 200).
    const CGPoint v = CGPointMake(50, 25);
    // About 0.464 radians. The turn is the angle of the dragged handle less this starting angle,
    // which matters in the case where the handle lands on the centre.
    const double vAngle = std::atan2(25.0, 50.0);
    struct Case {
        const char* name;
        CGPoint translation;
        double scale;
        double arg;
    };
    // The dragged handle lies at w = v + translation; the scale is |w| / |v| and the turn is the
    // angle from v to w. For the quarter turn w = (-25, 50), as long as v but 90 degrees on. At
    // 0.95 of the way in, w = (2.5, 1.25) gives 0.05, which is raised to the minimum of 0.2. On
    // the centre w = (0, 0), whose atan2 is 0, so the turn becomes 0 - vAngle.
    const Case cases[] = {
        { "still", { 0, 0 }, 1, 0 },
        { "outward to twice the distance", { v.x, v.y }, 2, 0 },
        { "a quarter turn around the centre", { -v.y - v.x, v.x - v.y }, 1, kPi / 2 },
        { "halfway in", { -v.x / 2, -v.y / 2 }, 0.5, 0 },
        { "nearly onto the centre stops at the minimum", { -v.x * 0.95, -v.y * 0.95 }, 0.2, 0 },
        { "exactly onto the centre", { -v.x, -v.y }, 0.2, -vAngle },
        { "far out has no upper bound", { v.x * 9, v.y * 9 }, 10, 0 },
    };
    for (const auto& c : cases) {
        auto view = place();
        // Began fixes the handle position, scale and turn that the drag starts from; the
        // translation in Changed is measured from there.
        view->rotateAndScaleWithPan(State::Began, CGPointMake(0, 0));
        view->rotateAndScaleWithPan(State::Changed, c.translation);
        EXPECT_NEAR(view->scale(), c.scale, 1e-9) << c.name;
        EXPECT_NEAR(view->arg(), c.arg, 1e-9) << c.name;
        EXPECT_NEAR(view->center().x, 150, 1e-9) << c.name;
        EXPECT_NEAR(view->center().y, 200, 1e-9) << c.name;
        // The transform carries the turn alone. At scale 2 with no turn, t.a is still 1, because
        // the scale goes into the bounds instead.
        const CGAffineTransform t = view->transform();
        EXPECT_NEAR(t.a, std::cos(c.arg), 1e-9) << c.name;
        EXPECT_NEAR(t.b, std::sin(c.arg), 1e-9) << c.name;
        view->removeFromSuperview();
    }
}

TEST_F(StickerView, ASecondHandleDragStartsFromTheTurnedAndScaledSticker)
{
    auto view = place();
    view->rotateAndScaleWithPan(State::Began, CGPointMake(0, 0));
    // Ended applies its translation just as Changed does: (50 - 75, 25 + 25) = (-25, 50).
    view->rotateAndScaleWithPan(State::Ended, CGPointMake(-75, 25)); // w = (-25, 50): a quarter turn, same length
    ASSERT_NEAR(view->arg(), kPi / 2, 1e-9);
    // The handle now lies where the first drag left it; dragging it out to twice its distance doubles the scale
    // and keeps the turn.
    view->rotateAndScaleWithPan(State::Began, CGPointMake(0, 0));
    // The start is now (-25, 50), so the same translation again leads to (-50, 100), twice as far
    // in the same direction. Measured from the first handle position (50, 25), it would give (25,
    // 75), a scale of about 1.41 and another angle.
    view->rotateAndScaleWithPan(State::Changed, CGPointMake(-25, 50));
    EXPECT_NEAR(view->scale(), 2, 1e-6);
    EXPECT_NEAR(view->arg(), kPi / 2, 1e-6);
}

TEST_F(StickerView, AStickerWithoutImageStaysSmallAndItsHandleNeverBreaksIt)
{
    // With no image the sticker is its margin alone, 32 x 32 at any scale: 0 x 5 + 32. Centred at
    // (100, 100), its frame starts at 84.
    auto view = makeSticker<QVStickerView>(nullptr);
    working->addSubview(view);
    view->setCenter(CGPointMake(100, 100));
    view->setScale(5);
    expectRect(view->frame(), CGRectMake(84, 84, 32, 32));
    // The handle sits on the centre: there is no radius to scale by, so the scale stays as it was.
    view->rotateAndScaleWithPan(State::Began, CGPointMake(0, 0));
    // The finger moves 50 points from a starting radius of 0. Dividing by that radius would give
    // an infinite scale, which would then spread into the bounds and the frame.
    view->rotateAndScaleWithPan(State::Changed, CGPointMake(30, 40));
    EXPECT_TRUE(std::isfinite(view->scale()));
    EXPECT_EQ(view->scale(), 5);
    EXPECT_TRUE(std::isfinite(view->arg()));
    EXPECT_TRUE(std::isfinite(view->frame().origin.x));
}

TEST_F(StickerView, UnusableScalesAreRefused)
{
    auto view = place();
    // NaN, infinity and negative values leave the previous scale in place, here the initial 1.0.
    for (double bad : { std::nan(""), double(INFINITY), -1.0 }) {
        view->setScale(bad);
        EXPECT_EQ(view->scale(), 1.0) << bad;
    }
    // Zero is accepted, and the handle's minimum of 0.2 does not apply to setScale: the bounds
    // shrink to the bare 32-point margin, where 0.2 would give 52 x 42. The border, normally 1 /
    // scale, has to be set to 0 here.
    view->setScale(0);
    EXPECT_EQ(view->bounds().size, CGSizeMake(32, 32));
    EXPECT_EQ(view->imageView()->layer()->borderWidth(), 0) << "no infinite border";
}

TEST_F(StickerView, AViewNeverBuiltCanStillBeUsedSafely)
{
    // This skips initWithImage, which makeSticker would call, so each method below has to cope
    // with a view that was never set up. Deleting must still take it out of its superview and
    // clear the active sticker.
    auto view = std::make_shared<QVStickerView>();
    working->addSubview(view);
    view->makeActive();
    view->setScale(2);
    view->rotateAndScaleWithPan(State::Began, CGPointMake(5, 5));
    view->moveWithPan(State::Began, CGPointMake(5, 5));
    view->pushedDeleteBtn(nullptr);
    EXPECT_FALSE(view->superview());
    EXPECT_FALSE(QVStickerView::activeView());
}

TEST_F(StickerView, DraggingMovesWithoutLimitAndActivates)
{
    auto below = place();
    auto view = place();
    // The sticker placed last is active already, so activation is handed to the other one first.
    // Otherwise the drag could not be shown to activate anything.
    below->makeActive();
    // Began already applies its translation: (150 + 5, 200 + 5).
    view->moveWithPan(State::Began, CGPointMake(5, 5));
    EXPECT_EQ(QVStickerView::activeView(), view);
    EXPECT_EQ(view->center(), CGPointMake(155, 205));
    // The translation counts from the start of the drag, not from the previous step: 150 - 400 =
    // -250 and 200 + 900 = 1100. Adding it to the last position would give (-245, 1105).
    view->moveWithPan(State::Changed, CGPointMake(-400, 900));
    EXPECT_EQ(view->center(), CGPointMake(-250, 1100)) << "a sticker may leave the working view";
}

TEST_F(StickerView, OneActiveStickerShowsItsHandlesAndComesToTheFront)
{
    auto a = place();
    auto b = place();
    // This sticker was placed first and so lies behind. Activating it moves it to the end of the
    // subviews, which is the front, and takes the handles and border away from the other one.
    a->makeActive();
    EXPECT_EQ(working->subviews().back(), a);
    EXPECT_FALSE(a->deleteButton()->isHidden());
    EXPECT_FALSE(a->circleView()->isHidden());
    EXPECT_EQ(a->imageView()->layer()->borderWidth(), 1);
    EXPECT_TRUE(b->deleteButton()->isHidden());
    EXPECT_TRUE(b->circleView()->isHidden());
    EXPECT_EQ(b->imageView()->layer()->borderWidth(), 0);
    // Passing null hides the handles of the active sticker without choosing a successor.
    QVStickerView::setActiveStickerView(nullptr);
    EXPECT_TRUE(a->circleView()->isHidden());
    EXPECT_FALSE(QVStickerView::activeView());
}

TEST_F(StickerView, DeletingActivatesTheNearestStickerOfTheSameClass)
{
    struct Case {
        const char* name;
        int count;
        int deleted; // index from the back
        int expectedActive; // index among the original stickers, -1 for none
    };
    // Stickers are placed in order 0, 1, 2; the last placed is active and frontmost.
    const Case cases[] = {
        { "the only sticker", 1, 0, -1 },
        { "the active one of three activates the one beneath", 3, 2, 1 },
        { "the bottom one of three looks upward first", 3, 0, 1 },
        { "the middle one of three looks upward first", 3, 1, 2 },
    };
    for (const auto& c : cases) {
        // A fresh working view for each case keeps the surviving stickers of the previous case
        // from being found as neighbours.
        working = std::make_shared<UIView>(CGRectMake(0, 0, 300, 400));
        std::vector<std::shared_ptr<QVStickerView>> stickers;
        for (int i = 0; i < c.count; ++i)
            stickers.push_back(place());
        stickers[c.deleted]->pushedDeleteBtn(nullptr);
        EXPECT_FALSE(stickers[c.deleted]->superview()) << c.name;
        if (c.expectedActive < 0)
            EXPECT_FALSE(QVStickerView::activeView()) << c.name;
        else
            EXPECT_EQ(QVStickerView::activeView(), stickers[c.expectedActive]) << c.name;
        QVStickerView::setActiveStickerView(nullptr);
    }
}

TEST_F(StickerView, StickersOfAnotherToolAreNeverTouched)
{
    auto emo = place<QVBEmoView>();
    auto sticker = place<QVStickerView>();
    EXPECT_EQ(QVBEmoView::activeView(), emo) << "activating a sticker leaves the other class's active view";
    EXPECT_FALSE(emo->circleView()->isHidden());
    // This takes over as the active view of its own class, so the handles of the first emo view
    // disappear while the sticker stays active in its class.
    auto other = place<QVBEmoView>();
    // Activating brings the sticker to the front, so the views beneath it are both of the other
    // class. A search that ignored the class would pick one of them.
    sticker->makeActive();
    // Deleting the sticker finds no other sticker of its own class, so none of the emo views is activated.
    sticker->pushedDeleteBtn(nullptr);
    EXPECT_FALSE(QVStickerView::activeView());
    EXPECT_EQ(QVBEmoView::activeView(), other);
    EXPECT_TRUE(emo->circleView()->isHidden());
}

TEST_F(StickerView, TouchesInTheMarginReachTheStickerBeneath)
{
    auto below = place(CGPointMake(150, 200));
    // The upper sticker spans y 199 to 281 with its image from 215 to 265; the lower image spans
    // 175 to 225. A touch at y = 205 is inside the upper frame but above its image, and on the
    // lower image.
    auto above = place(CGPointMake(150, 240)); // its top margin lies over the lower sticker's image
    const CGPoint inMargin = CGPointMake(150, 205);
    // By plain geometry the point belongs to the upper sticker, so it is the hit test that has to
    // let the touch through.
    ASSERT_TRUE(above->pointInside(above->convertPointFromView(inMargin, working.get()), nullptr));
    EXPECT_EQ(working->hitTest(inMargin, nullptr), below->imageView());
    EXPECT_EQ(working->hitTest(CGPointMake(150, 240), nullptr), above->imageView());
    // The handles answer for themselves.
    const CGPoint handle = above->convertPointToView(above->circleView()->center(), working.get());
    EXPECT_EQ(working->hitTest(handle, nullptr), above->circleView());
}

TEST_F(StickerView, PaintingScalesTheStickersToTheImageAndLeavesOutHiddenHandles)
{
    auto view = place();
    view->setScale(1.5); // 150 x 75 at (75, 162.5)
    // The handles must be hidden before the snapshot is taken, because the snapshot shows the
    // layers as they are at that moment.
    QVStickerView::setActiveStickerView(nullptr);
    auto photo = testimages::solid(600, 800, { 20, 40, 220, 255 });
    auto snapshot = working->layer()->makeRenderSnapshot(qv::uikit::now());
    // The last argument is the width the stickers were laid out in. A photo 600 wide over 300
    // gives a factor of 2, so the image corner at (75, 162.5) lands on (150, 325) and the centre
    // on (300, 400).
    auto result = QVStickerTypeTool::buildImage(photo, snapshot, 300);
    ASSERT_TRUE(result);
    EXPECT_EQ(testimages::pixelWidth(result), 600u);
    EXPECT_EQ(testimages::pixelHeight(result), 800u);
    const RGBA red { 200, 30, 30, 255 }, blue { 20, 40, 220, 255 };
    EXPECT_EQ(testimages::at(result, 300, 400), red);
    EXPECT_EQ(testimages::at(result, 160, 335), red) << "just inside the scaled image's corner";
    EXPECT_EQ(testimages::at(result, 140, 400), blue) << "the margin is transparent";
    // The image's far corner (225, 237.5) lands on (450, 475), which is also the handle's centre.
    // This pixel is 6 further out each way: off the image, but where a visible handle would lie.
    EXPECT_EQ(testimages::at(result, 456, 481), blue) << "the hidden handle is not painted";
    EXPECT_EQ(testimages::at(result, 10, 10), blue);
}

TEST_F(StickerView, PaintingWithoutStickersOrWidthGivesTheImageBack)
{
    auto photo = testimages::solid(40, 30, { 1, 2, 3, 255 });
    // Widths of zero and below cannot give a scale factor, and with no snapshot there is nothing
    // to paint even at 300. In each case the photo comes back with its own pixels; only a missing
    // photo gives null.
    for (CGFloat width : { 0.0, -5.0, 300.0 }) {
        auto result = QVStickerTypeTool::buildImage(photo, nullptr, width);
        ASSERT_TRUE(result);
        EXPECT_EQ(testimages::at(result, 20, 15), (RGBA { 1, 2, 3, 255 }));
    }
    EXPECT_FALSE(QVStickerTypeTool::buildImage(nullptr, nullptr, 300));
}

// MARK: the tool in the editor

// Sky over a meadow, 900 x 1200.
std::shared_ptr<UIImage> photo()
{
    static auto image = testimages::make(900, 1200, [](size_t, size_t y) {
        return y < 660 ? RGBA { 70, 150, 230, 255 } : RGBA { 60, 170, 70, 255 };
    });
    return image;
}

class StickerScreen : public EditorScreenFixture {
protected:
    StickerScreen()
        : EditorScreenFixture({ .photo = photo, .customStickers = true })
    {
    }

    // Call this before the tool is opened, as the tests do. The ASSERT ends only this helper when
    // the tool's node is missing; the calling test carries on.
    void setStickerFolder(const std::string& devicePath)
    {
        auto node = editor->toolInfo()->subToolInfoWithToolName("QVStickerTool", true);
        ASSERT_TRUE(node);
        node->optionalInfo().set("stickerPath", devicePath);
    }

    std::shared_ptr<QVStickerTool> openSticker() { return openTool<QVStickerTool>("Sticker"); }

    static std::vector<std::shared_ptr<QVToolbarMenuItem>> tiles(const std::shared_ptr<UIScrollView>& strip)
    {
        return tilesOf(strip);
    }
};

TEST_F(StickerScreen, TheMenuHasATilePerPictureAndSkipsTheRest)
{
    const std::string folder = "/var/mobile/stickers-test";
    // A directory with a picture's name: the extension alone must not earn it a tile. Creating it
    // also creates the sticker folder that the files below are written to.
    ASSERT_TRUE(qv::createDirectory(folder + "/folder.png", true));
    for (const char* name : { "a.png", "b.png", "c.png" })
        ASSERT_TRUE(qv::writeFileAtomically(
            folder + "/" + name, *UIImagePNGRepresentation(testimages::solid(120, 60, { 9, 9, 9, 255 }))));
    ASSERT_TRUE(qv::writeFileAtomically(folder + "/notes.txt", std::string("not a picture")));
    // The name and the leading PNG signature look right but no image data follows, so this file
    // can be left out only by trying to decode it.
    ASSERT_TRUE(qv::writeFileAtomically(folder + "/broken.png", std::string("\x89PNG\r\n\x1a\n broken")));
    setStickerFolder(folder);

    auto tool = openSticker();
    ASSERT_TRUE(tool);
    auto found = tiles(tool->menuScroll());
    // Six entries lie in the folder and three remain: the text file, the broken picture and the
    // directory get no tile.
    ASSERT_EQ(found.size(), 3u);
    for (size_t i = 0; i < found.size(); ++i) {
        // Tiles are 70 points wide with no gap, so they start at 0, 70 and 140. The 120 x 60
        // pictures become 50 x 25 icons, keeping their 2:1 shape, and the tiles follow the order
        // of the file names.
        EXPECT_EQ(found[i]->frame().origin.x, 70.0 * i);
        EXPECT_EQ(found[i]->frame().size.width, 70);
        EXPECT_EQ(found[i]->title(), "");
        ASSERT_TRUE(found[i]->iconImage());
        EXPECT_EQ(found[i]->iconImage()->size(), CGSizeMake(50, 25));
        EXPECT_EQ(userInfo(*found[i])["filePath"].asString(), folder + "/" + std::string(1, char('a' + i)) + ".png");
    }
    // Three tiles take up 210 points, less than the strip. The content is then made one point
    // wider than the strip, which leaves the row scrollable.
    EXPECT_EQ(tool->menuScroll()->contentSize().width, tool->menuScroll()->bounds().size.width + 1);
}

TEST_F(StickerScreen, AMissingFolderGivesAnEmptyMenuAndOKChangesNothing)
{
    setStickerFolder("/var/mobile/no-such-folder");
    auto tool = openSticker();
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tiles(tool->menuScroll()).empty());
    // The same rule with no tiles at all: a strip of 320 points plus one.
    EXPECT_EQ(tool->menuScroll()->contentSize().width, 321);
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    EXPECT_TRUE(samePixels(editor->workingImage(), original));
}

TEST_F(StickerScreen, PlaceDragAndConfirmPaintsTheStickerAtFullSize)
{
    auto tool = openSticker();
    ASSERT_TRUE(tool);
    auto found = tiles(tool->menuScroll());
    ASSERT_GE(found.size(), 2u) << "the bundle carries sticker pictures";
    auto working = tool->workingView();
    ASSERT_TRUE(working);
    // The working view lies exactly over the displayed photo, so a single ratio turns its points
    // into photo pixels later on.
    EXPECT_EQ(working->frame(),
        editor->view()->convertRectFromView(editor->imageView()->frame(), editor->imageView()->superview().get()));

    ASSERT_TRUE(driver->tapView(*found[0]));
    settle();
    auto stickers = working->subviews();
    ASSERT_EQ(stickers.size(), 1u);
    auto sticker = std::dynamic_pointer_cast<QVStickerView>(stickers[0]);
    ASSERT_TRUE(sticker);
    EXPECT_EQ(QVStickerView::activeView(), sticker);
    const CGSize half = CGSizeMake(working->bounds().size.width / 2, working->bounds().size.height / 2);
    EXPECT_NEAR(sticker->center().x, half.width, 1e-6);
    EXPECT_NEAR(sticker->center().y, half.height, 1e-6);
    // The picture is fitted so that the sticker with its margin would fill half the working view.
    ASSERT_TRUE(sticker->imageView()->image());
    const CGSize picture = sticker->imageView()->image()->size();
    // The margin counts in the fit but is not scaled with the picture. With 150 points available,
    // a picture 268 wide would get 150 / 300 = 0.5 and a sticker 134 + 32 = 166 wide.
    const double fit = std::min(half.width / (picture.width + 32), half.height / (picture.height + 32));
    EXPECT_NEAR(sticker->scale(), fit, 1e-9);
    EXPECT_NEAR(sticker->bounds().size.width, picture.width * fit + 32, 1e-6);

    // Drag it up and left by a quarter of the working view, as a finger would.
    const CGPoint from = working->convertPointToView(sticker->center(), nullptr);
    const CGPoint to = CGPointMake(from.x - half.width / 2, from.y - half.height / 2);
    driver->drag(from, to);
    settle();
    // A quarter of the working view is the full travel, but only a shift of more than 30 points is
    // required, so the check holds even if the gesture uses up some travel before it begins.
    EXPECT_LT(sticker->center().x, half.width - 30);
    EXPECT_LT(sticker->center().y, half.height - 30);
    EXPECT_FALSE(sticker->circleView()->isHidden());
    screenshot("sticker-placed.png");

    // The centre and ratio are taken before OK, which ends the tool and removes its working view.
    // In a view 300 wide, for instance, the ratio is 3 and a centre of (75, 100) is pixel (225,
    // 300).
    const CGPoint stickerCentre = sticker->center();
    const CGFloat ratio = 900 / working->bounds().size.width;
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    EXPECT_FALSE(QVStickerView::activeView());
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    EXPECT_EQ(testimages::pixelHeight(result), 1200u);
    EXPECT_FALSE(samePixels(result, original));
    // The sticker lies where it was dragged; the far corner of the photo is untouched.
    const size_t cx = size_t(stickerCentre.x * ratio), cy = size_t(stickerCentre.y * ratio);
    // This needs a sticker picture whose centre is not transparent and differs in colour from the
    // photo beneath it.
    EXPECT_NE(testimages::at(result, cx, cy), testimages::at(original, cx, cy));
    EXPECT_EQ(testimages::at(result, 880, 1180), testimages::at(original, 880, 1180));
    // Where the hidden handle was, nothing was painted over the photo outside the sticker.
    const CGPoint handle = sticker->convertPointToView(sticker->circleView()->center(), working.get());
    // The handle is centred on the image's corner, so 10 points right and down is off the picture
    // but still within the handle's 32-point square.
    const CGPoint outside = CGPointMake(handle.x + 10, handle.y + 10);
    EXPECT_EQ(testimages::at(result, size_t(outside.x * ratio), size_t(outside.y * ratio)),
        testimages::at(original, size_t(outside.x * ratio), size_t(outside.y * ratio)));
    EXPECT_FALSE(working->superview()) << "the working view went with the tool";
}

TEST_F(StickerScreen, DeleteThenBackDiscardsTheStickers)
{
    auto tool = openSticker();
    ASSERT_TRUE(tool);
    auto found = tiles(tool->menuScroll());
    ASSERT_FALSE(found.empty());
    ASSERT_TRUE(driver->tapView(*found[0]));
    ASSERT_TRUE(driver->tapView(*found[1]));
    settle();
    // Subviews run from back to front, so the sticker tapped first is at index 0 and the newer,
    // active one at index 1.
    auto placed = tool->workingView()->subviews();
    ASSERT_EQ(placed.size(), 2u);
    // The second lies over the first, and its delete button takes the tap: the first becomes active.
    auto second = std::dynamic_pointer_cast<QVStickerView>(placed[1]);
    ASSERT_TRUE(second && QVStickerView::activeView() == second);
    ASSERT_TRUE(driver->tapView(*second->deleteButton()));
    settle();
    ASSERT_EQ(tool->workingView()->subviews().size(), 1u);
    // Nothing lies above the deleted sticker, so the one beneath takes over and shows its handles
    // again.
    EXPECT_EQ(QVStickerView::activeView(), placed[0]);
    EXPECT_FALSE(std::static_pointer_cast<QVStickerView>(placed[0])->deleteButton()->isHidden());
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    // Back must leave both images as they were: the editor's working image and the one shown in
    // its image view.
    EXPECT_TRUE(samePixels(editor->workingImage(), original));
    EXPECT_TRUE(samePixels(editor->imageView()->image(), original));
    EXPECT_FALSE(QVStickerView::activeView()) << "no sticker outlives its tool";
}

} // namespace
