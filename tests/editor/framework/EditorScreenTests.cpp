// The editor on the simulated phone: opening a photo, the menu, the bars, tool switching and finishing, fonts and
// render generations, driven as a person would through the device harness on the manual clock.

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVPreferences.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/text/FontRegistry.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>

namespace {

namespace fs = std::filesystem;

// MARK: pictures

// A JPEG as the phone's camera stores a portrait photo: the pixels lie on their side (stored width x height) and
// EXIF orientation 6 (right) turns them upright when shown.
std::vector<uint8_t> cameraJPEG(size_t storedWidth, size_t storedHeight)
{
    // Filling with 255 sets the fourth byte of each pixel, which the three-channel copy below
    // leaves untouched.
    std::vector<uint8_t> pixels(storedWidth * storedHeight * 4, 255);
    // The sides swap when the picture is turned: 3264 x 2448 stored is 2448 wide and 3264 high
    // upright.
    const double uprightWidth = double(storedHeight), uprightHeight = double(storedWidth);
    for (size_t sy = 0; sy < storedHeight; ++sy) {
        for (size_t sx = 0; sx < storedWidth; ++sx) {
            // Stored row 0 is the right edge of the upright picture, stored column 0 its top.
            double u = double(storedHeight - 1 - sy) / uprightWidth, v = double(sx) / uprightHeight;
            // For the 3264 x 2448 photo, stored pixel (0, 0) gives u = 2447 / 2448 and v = 0, the
            // top right corner of the scene. Moving along a stored row raises v, so a row becomes
            // a column of the upright picture.
            const testimages::RGBA colour = testimages::meadowScene(u, v);
            std::copy_n(colour.begin(), 3, &pixels[(sy * storedWidth + sx) * 4]);
        }
    }
    auto image = CGImage::createWithPixels(
        storedWidth, storedHeight, qv::PixelFormat::RGBX, storedWidth * 4, std::move(pixels));
    // A failure to build the image or to encode it comes back as empty bytes.
    auto jpeg = image ? qv::encodeJPEG(*image, 92, 6) : std::nullopt;
    return jpeg ? *jpeg : std::vector<uint8_t>();
}

// Painting and encoding almost eight million pixels is slow, so the photo is made on first use and
// shared by the tests that ask for it. They must treat it as read-only.
const std::shared_ptr<UIImage>& cameraPhoto()
{
    static auto photo = [] {
        auto bytes = cameraJPEG(3264, 2448);
        return UIImage::imageWithData(bytes);
    }();
    return photo;
}

// An opaque one-colour picture. Each call makes a new object, so tests can tell pictures apart by
// pointer and give them different colours merely for clarity on screen.
std::shared_ptr<UIImage> solidImage(size_t width, size_t height, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(width * height * 4);
    for (size_t i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), { r, g, b, 255 });
    return UIImage::imageWithCGImage(
        CGImage::createWithPixels(width, height, qv::PixelFormat::RGBX, width * 4, std::move(pixels)));
}

// MARK: a scripted tool

enum class Answer { Image, Error, Nothing, Slow, Base };

// What the test and the tool tell each other. The test sets the answer, the result and the gate
// before it acts, and reads the counters afterwards. SetUp puts a fresh Script in place before
// each test, so counts start at zero and the default answer is Image.
struct Script {
    Answer answer { Answer::Image };
    // Handed back by the Image and Slow answers; the other answers ignore it.
    std::shared_ptr<UIImage> result;
    int setups { 0 };
    int cleanups { 0 };
    int executes { 0 };
    // Set by the tool itself once the answer it gave from inside execute has returned.
    bool returnedFromAnswer { false };
    // Slow renders wait for this before they hand their image back.
    std::shared_future<void> gate;
};

// A tool whose answers the test decides. It is not available, so it never shows in the menu by itself; tests
// start it from a node of their own.
class ScriptedTool : public QVImageToolBase {
    QV_OBJECT(ScriptedTool, QVImageToolBase)
public:
    // Static because the editor creates the tool from its class name: a test has no instance to
    // configure until the tool is already running, by which time setup has been counted.
    static inline Script s_script;

    void setup() override { ++s_script.setups; }
    void cleanup() override { ++s_script.cleanups; }
    // Image, Error and Nothing call the block before this returns, and Base leaves the answer to
    // the superclass. Slow returns at once and the block runs later, if its ticket is still
    // current by then.
    void executeWithCompletionBlock(QVImageToolCompletionBlock block) override
    {
        ++s_script.executes;
        switch (s_script.answer) {
        case Answer::Image:
            block(s_script.result, nullptr, {});
            break;
        case Answer::Error: {
            // The localized description is the text the editor's alert is expected to show as its
            // message.
            Value info = Value::dictionary();
            info.set(NSLocalizedDescriptionKey, "The render ran out of paint");
            block(nullptr, NSError::errorWithDomain("Test", 7, info), {});
            break;
        }
        case Answer::Nothing:
            block(nullptr, nullptr, {});
            break;
        case Answer::Base:
            // The stock answer ends the tool before execute returns; the tool must still be there afterwards.
            QVImageToolBase::executeWithCompletionBlock(block);
            // The write and the read below go through this object, so they are valid only while
            // something still owns the tool. Setting the flag from a constant would not touch the
            // tool at all.
            m_answered = true;
            s_script.returnedFromAnswer = m_answered;
            break;
        case Answer::Slow:
            // The ticket is taken here, before any work is queued, so generations follow the order
            // of the requests and not the order in which workers happen to finish.
            renderInBackground(beginRenderTicket(), s_script.result,
                [block](std::shared_ptr<UIImage> image) { block(std::move(image), nullptr, {}); });
            break;
        }
    }

    // A preview as the tools make them: rendered off the main thread, shown only if still current.
    void preview(std::shared_ptr<UIImage> image)
    {
        // Held weakly so that a render still in flight does not keep a closed editor alive.
        std::weak_ptr<QVImageEditorViewController> editor = this->editor();
        renderInBackground(beginRenderTicket(), std::move(image), [editor](std::shared_ptr<UIImage> image) {
            if (auto strong = editor.lock())
                strong->imageView()->setImage(std::move(image));
        });
    }

private:
    bool m_answered { false };

    // Static, with the ticket, image and callback passed by value, so the worker holds no pointer
    // to the tool and can outlast it.
    static void renderInBackground(QVImageToolBase::RenderTicket ticket, std::shared_ptr<UIImage> image,
        std::function<void(std::shared_ptr<UIImage>)> done)
    {
        // Copied on the calling thread because releaseRenders replaces the gate in the script. The
        // worker keeps its own share of the future and does not read the script from another
        // thread.
        auto gate = s_script.gate;
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [=] {
            // Without holdRenders the gate is an empty future, and waiting on one of those is
            // undefined.
            if (gate.valid())
                gate.wait();
            // Going through the ticket, and not calling done directly, is what lets a result be
            // dropped once a newer render or the end of the tool has made it stale.
            ticket.deliver([done, image] { done(image); });
        });
    }
};

// Records what the editor reports. The two answers flags play the part of optional delegate
// methods: with a flag off, the editor is told that the matching callback is not implemented and
// is expected to dismiss itself.
struct RecordingDelegate : QVImageEditorDelegate {
    bool answersFinish { true };
    bool answersCancel { true };
    int finished { 0 };
    int cancelled { 0 };
    std::shared_ptr<UIImage> image;
    std::shared_ptr<UIBarButtonItem> sender;
    // Weak, so that recording the sender does not extend the editor's life.
    std::weak_ptr<QVImageEditor> editor;

    bool answersDidFinishEditting() const override { return answersFinish; }
    void imageEditorDidFinishEdittingWithImage(const std::shared_ptr<QVImageEditor>& from,
        const std::shared_ptr<UIImage>& finishedImage, const std::shared_ptr<UIBarButtonItem>& item) override
    {
        ++finished;
        editor = from;
        image = finishedImage;
        sender = item;
    }
    bool answersDidCancel() const override { return answersCancel; }
    void imageEditorDidCancel(const std::shared_ptr<QVImageEditor>& from) override
    {
        ++cancelled;
        editor = from;
    }
};

constexpr const char* kFontsFolder = "/Library/Application Support/Quillora8/Quillora8.bundle/QuilFonts";

// The fourteen titles in the order the menu must show them. Tests compare against the whole list,
// so a changed title, order or tool has to be reflected here.
const std::vector<std::string> kMenuTitles { "Filter", "Adjustment", "Effect", "Blur & Focus", "Rotate", "Draw",
    "Splash", "Crop", "Resize", "ToneCurve", "Sticker", "BEmos", "Emoticons", "Text" };

// MARK: fixture

class EditorScreen : public EditorScreenFixture {
protected:
    EditorScreen()
        : EditorScreenFixture({ .bundleFonts = true })
    {
    }

    // The editor finds a tool by its class name, so the scripted one has to be registered before a
    // node naming it is tapped. Once for the suite is enough.
    static void SetUpTestSuite() { ObjCRuntime::shared().registerClass<ScriptedTool, QVImageToolBaseClass>(); }

    void SetUp() override
    {
        // Failure injection is a process-wide switch. Clearing it here as well as in TearDown
        // keeps one test's setting from reaching the next.
        qv::FontRegistry::setFailureInjection(false);
        ScriptedTool::s_script = {};
        // A fatal failure inside the base SetUp returns from that function alone; the macro makes
        // this one stop as well, before it uses a device that is not there.
        ASSERT_NO_FATAL_FAILURE(EditorScreenFixture::SetUp());
        // The font tests count what is in this folder, so a missing copy is reported here and not
        // as a puzzling count later.
        ASSERT_TRUE(fs::exists(fs::path(m_root.real(kFontsFolder)) / "Comfortaa-Regular.ttf"));
    }

    // A test that stops on an ASSERT between holdRenders and releaseRenders leaves workers blocked
    // at the gate, so it is opened here. The m_released check is needed because setting the same
    // promise twice throws.
    void TearDown() override
    {
        // Let every worker finish before the device goes.
        if (m_held && !m_released)
            m_release.set_value();
        qv::RunLoop::main().runUntilSettled();
        qv::FontRegistry::setFailureInjection(false);
        EditorScreenFixture::TearDown();
    }

    // Replaces the whole file, so a test that changes one value writes its full dictionary again.
    // The function is void because ASSERT_TRUE needs that, and a failure ends this helper but not
    // the test that called it.
    static void writePreferences(const Value& preferences)
    {
        ASSERT_TRUE(qv::writeToFile(preferences, QVPreferences::kPath));
    }

    // Collected afresh on each call, because a layout pass replaces the tiles and an earlier list
    // would then describe views no longer in the menu.
    std::vector<std::shared_ptr<QVToolbarMenuItem>> tiles() const { return tilesOf(editor->menuView()); }
    std::vector<std::string> tileTitles() const
    {
        std::vector<std::string> titles;
        for (auto& tile : tiles())
            titles.push_back(tile->title());
        return titles;
    }

    // Starts the scripted tool through a tile of its own, placed first in the menu.
    void startScriptedTool(const std::shared_ptr<UIImage>& image)
    {
        // The callback edits the tool tree the editor is presented with, which is how the extra
        // node gets a tile.
        present(image, {}, [](QVImageToolInfo& root) {
            auto node = std::make_shared<QVImageToolInfo>();
            node->setToolName("ScriptedTool");
            node->setTitle("Scripted");
            node->setAvailable(true);
            node->setDockedNumber(-1);
            // A copy is extended and set back as a whole, so the root sees one complete change of
            // its children.
            auto children = root.subtools();
            children.push_back(node);
            root.setSubtools(children);
        });
        ASSERT_TRUE(driver->tapText("Scripted"));
        // The clock is manual, so the switch into the tool gets no further until the test lets
        // time pass.
        device->advance(0.5);
        ASSERT_TRUE(std::dynamic_pointer_cast<ScriptedTool>(editor->currentTool()));
    }
    std::shared_ptr<ScriptedTool> scripted() const
    {
        return std::dynamic_pointer_cast<ScriptedTool>(editor->currentTool());
    }
    // Call this before starting the render to be held, since a render copies the gate when it
    // begins. It works once per test: a promise gives out its future a single time.
    void holdRenders()
    {
        m_held = true;
        ScriptedTool::s_script.gate = m_release.get_future().share();
    }
    // Opens the gate, clears it so that later renders run straight through, and then settles the
    // main loop. When it returns, the deliveries of the held renders have been shown or dropped,
    // and the test can check the outcome directly.
    void releaseRenders()
    {
        m_released = true;
        m_release.set_value();
        ScriptedTool::s_script.gate = {};
        qv::RunLoop::main().runUntilSettled();
    }

    // The marker keeps a missing bar or item distinct from an item whose title is empty.
    std::string topTitle() const
    {
        auto item = editor->navigationBar() ? editor->navigationBar()->topItem() : nullptr;
        return item ? item->title() : std::string("<none>");
    }

    // Each test gets a new fixture object and with it an unused promise.
    std::promise<void> m_release;
    bool m_held { false };
    bool m_released { false };
};

// MARK: opening, frame and zoom

TEST_F(EditorScreen, OpensACameraPhotoUprightAndFitsItBetweenTheBars)
{
    // The first checks confirm the premise: the photo still lies on its side and carries its turn
    // as an orientation flag.
    auto photo = cameraPhoto();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->imageOrientation(), UIImageOrientation::Right);
    EXPECT_EQ(CGImageGetWidth(photo->CGImage()), 3264u);
    present(photo);

    auto working = editor->workingImage();
    ASSERT_TRUE(working);
    EXPECT_NE(working, photo) << "the editor works on a copy";
    // The copy has the turn worked into its pixels. Size and pixel width are both 2448 with
    // orientation Up, so tools need not think about the flag.
    EXPECT_EQ(working->size(), CGSizeMake(2448, 3264));
    EXPECT_EQ(working->scale(), 1);
    EXPECT_EQ(working->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(CGImageGetWidth(working->CGImage()), 2448u);
    EXPECT_EQ(editor->imageView()->image(), working);

    // The bar starts below 20 points of status bar and is 44 high, ending at 64. The menu takes
    // the bottom 80 of 568 points, from 488. The scroll view gets what lies between: 488 - 64 =
    // 424.
    EXPECT_EQ(editor->navigationBar()->frame(), CGRectMake(0, 20, 320, 44));
    EXPECT_EQ(editor->menuView()->frame(), CGRectMake(0, 488, 320, 80));
    EXPECT_EQ(editor->scrollView()->frame(), CGRectMake(0, 64, 320, 424));
    // Height decides the fit: 424 / 3264 is about 0.13, which makes the width 2448 * 0.13 = 318.
    // The 2 points left of 320 are split, so the picture starts at x = 1.
    CGRect frame = editor->imageView()->frame();
    EXPECT_NEAR(frame.origin.x, 1, 1e-3);
    EXPECT_NEAR(frame.origin.y, 0, 1e-3);
    EXPECT_NEAR(frame.size.width, 318, 1e-3);
    EXPECT_NEAR(frame.size.height, 424, 1e-3);
    auto scroll = editor->scrollView();
    EXPECT_EQ(scroll->minimumZoomScale(), 1);
    // The limit is reached when one image pixel covers one point: 3264 / 424 = 7.698.
    EXPECT_NEAR(scroll->maximumZoomScale(), 7.698, 5e-4);
    EXPECT_EQ(scroll->zoomScale(), 1);

    // Fixing pins the minimum, the maximum and the current scale to one value, which leaves no
    // room to zoom; resetting must bring the range back.
    editor->fixZoomScaleWithAnimated(false);
    EXPECT_NEAR(scroll->minimumZoomScale(), 0.95, 1e-9);
    EXPECT_NEAR(scroll->maximumZoomScale(), 0.95, 1e-9);
    EXPECT_NEAR(scroll->zoomScale(), 0.95, 1e-9);
    editor->resetZoomScaleWithAnimated(false);
    EXPECT_EQ(scroll->minimumZoomScale(), 1);
    EXPECT_EQ(scroll->zoomScale(), 1);

    // Upright on screen: sky at the top, meadow at the bottom, the sun up right.
    auto screen = device->renderScreen();
    // The tolerance of 30 per channel absorbs JPEG loss and the scaling down to the screen. A
    // point outside the screen has no pixel and counts as a mismatch.
    auto near = [&](CGPoint point, int r, int g, int b) {
        auto pixel = screen.pixelAtPoint(point);
        return pixel && std::abs(pixel->r - r) < 30 && std::abs(pixel->g - g) < 30 && std::abs(pixel->b - b) < 30;
    };
    EXPECT_TRUE(near(CGPointMake(40, 64 + 20), 70, 131, 230)) << "sky";
    EXPECT_TRUE(near(CGPointMake(160, 64 + 400), 60, 170, 70)) << "meadow";
    // The sun is at 72% of the width and 20% of the height. With the photo's origin at (1, 64) and
    // its size of 318 x 424, that is about (230, 149). A picture turned or mirrored would show
    // another colour there.
    EXPECT_TRUE(near(CGPointMake(1 + 318 * 0.72, 64 + 424 * 0.2), 250, 210, 40)) << "sun";
}

TEST_F(EditorScreen, AnEditorWithoutAnImageHasNothingToZoom)
{
    // Created directly and without an image, bypassing the fixture's present.
    editor = QVImageEditorViewController::createWithDelegate({});
    ASSERT_TRUE(host->presentViewController(editor, false));
    device->runUntilIdle();
    EXPECT_FALSE(editor->workingImage());
    EXPECT_EQ(editor->imageView()->frame().size, CGSizeZero);
    auto scroll = editor->scrollView();
    EXPECT_EQ(scroll->minimumZoomScale(), 1);
    EXPECT_EQ(scroll->maximumZoomScale(), 1);
    // Fitting a picture of size zero would divide by zero, so the scale must not come out infinite
    // or as no number.
    EXPECT_TRUE(std::isfinite(scroll->zoomScale()));
    // The two zoom calls run without a picture as well and must leave the range at 1.
    editor->fixZoomScaleWithAnimated(false);
    editor->resetZoomScaleWithAnimated(false);
    EXPECT_EQ(scroll->maximumZoomScale(), 1);
    EXPECT_EQ(tiles().size(), 15u) << "an editor made without the host integration keeps every tool";
}

// MARK: menu

TEST_F(EditorScreen, MenuShowsOneTilePerAvailableToolInMenuOrder)
{
    present(solidImage(60, 80, 200, 200, 200));
    EXPECT_EQ(tileTitles(), kMenuTitles);
    auto all = tiles();
    // Tiles are 70 wide and stand edge to edge, so tile 2 starts at 140 and the fourteen together
    // need 980 points of content.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->frame(), CGRectMake(70.0 * i, 0, 70, 80)) << all[i]->title();
    EXPECT_EQ(editor->menuView()->contentSize().width, 14 * 70);
    EXPECT_TRUE(all[0]->iconImage()) << "icons come from the bundle";
    EXPECT_TRUE(driver->findFirstText("Filter"));
    EXPECT_FALSE(driver->findFirstText("CustomStickers"));
    EXPECT_EQ(topTitle(), "Edit");
    EXPECT_TRUE(driver->findFirstText("Cancel"));
    EXPECT_TRUE(driver->findFirstText("Done"));
}

TEST_F(EditorScreen, AFewToolsStillScrollALittle)
{
    present(solidImage(60, 80, 200, 200, 200), {}, [](QVImageToolInfo& root) {
        for (auto& node : root.subtools())
            node->setAvailable(node->toolName() == "QVDrawTool" || node->toolName() == "QVSplashTool"
                || node->toolName() == "QVClippingTool");
    });
    EXPECT_EQ(tileTitles(), (std::vector<std::string> { "Draw", "Splash", "Crop" }));
    // Three tiles fill just 210 of 320 points. The content is held one point wider than the
    // screen, so the menu can still be dragged.
    EXPECT_EQ(editor->menuView()->contentSize().width, 321);
}

TEST_F(EditorScreen, RotationsRebuildTheMenuWithOneTilePerTool)
{
    present(solidImage(60, 80, 200, 200, 200));
    // Keeping these tiles alive matters for the comparison at the end: a new tile cannot be given
    // the address of an old one that still exists.
    auto first = tiles();
    // Switched off after loading: keeps its tile until the next layout pass.
    editor->toolInfo()->subToolInfoWithToolName("QVTextTool", true)->setAvailable(false);
    EXPECT_EQ(tileTitles().back(), "Text");

    // Several turns in a row, because tiles left over from an earlier pass would show up as
    // repeated titles.
    for (auto orientation :
        { UIDeviceOrientation::LandscapeLeft, UIDeviceOrientation::Portrait, UIDeviceOrientation::LandscapeRight }) {
        UIDevice::currentDevice()->setOrientation(orientation);
        device->advance(1);
    }
    auto titles = tileTitles();
    // "Text" is last in the list, so dropping the final entry gives the menu without the tool that
    // was switched off.
    std::vector<std::string> expected(kMenuTitles.begin(), kMenuTitles.end() - 1);
    EXPECT_EQ(titles, expected);
    EXPECT_NE(tiles().front(), first.front()) << "the layout pass made new tiles";
    EXPECT_EQ(editor->menuView()->superview(), editor->view());
}

TEST_F(EditorScreen, ALayoutPassWhileAToolRunsKeepsItsTitleAndTheBarSpansTheScreen)
{
    startScriptedTool(solidImage(60, 80, 200, 200, 200));
    EXPECT_EQ(topTitle(), "Scripted");
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::LandscapeLeft);
    device->advance(1);
    EXPECT_EQ(topTitle(), "Scripted");
    // The width is compared with the view's bounds and not with a number, since the turn has
    // changed them.
    EXPECT_EQ(editor->navigationBar()->frame().size.width, editor->view()->bounds().size.width);
    screenshot("editor-landscape-tool.png");
    EXPECT_TRUE(scripted());
    EXPECT_TRUE(driver->findFirstText("Back")) << "the tool's items stay";
    ASSERT_TRUE(driver->tapText("Back"));
    device->advance(0.5);
    EXPECT_FALSE(editor->currentTool());
    // Leaving the tool takes its item off the bar, and the editor's own is the one that remains.
    EXPECT_EQ(editor->navigationBar()->items().size(), 1u);
}

// MARK: colours

TEST_F(EditorScreen, BarsAndTilesTakeThePreferenceColoursOnlyWhenEnabled)
{
    Value preferences = Value::dictionary();
    preferences.set(QVPreferences::kEnableColors, true);
    preferences.set(QVPreferences::kNavigationBar, "#102030");
    preferences.set(QVPreferences::kNaviItemsTint, "#FF8000");
    preferences.set(QVPreferences::kScrollViewBar, "#203040");
    preferences.set(QVPreferences::kImageTint, "#FF0000");
    // Written before the editor is presented, so the colours are there when its bars and tiles are
    // built.
    writePreferences(preferences);
    present(solidImage(60, 80, 200, 200, 200));

    // The channels start at -1, so a missing colour yields -255 three times and cannot match an
    // expected value. Rounding is needed because 16 / 255.0 times 255 may land just below 16,
    // which a plain cast would cut to 15.
    auto rgb = [](const std::shared_ptr<UIColor>& color) {
        CGFloat r = -1, g = -1, b = -1, a = -1;
        if (color)
            color->getRed(&r, &g, &b, &a);
        return std::vector<int> { int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255)) };
    };
    auto bar = editor->navigationBar();
    EXPECT_EQ(rgb(bar->barTintColor()), (std::vector<int> { 0x10, 0x20, 0x30 }));
    EXPECT_EQ(rgb(bar->tintColor()), (std::vector<int> { 0xFF, 0x80, 0x00 }));
    EXPECT_EQ(rgb(bar->titleTextAttributes().foregroundColor), (std::vector<int> { 0xFF, 0x80, 0x00 }));
    EXPECT_EQ(rgb(editor->menuView()->backgroundColor()), (std::vector<int> { 0x20, 0x30, 0x40 }));
    EXPECT_TRUE(editor->menuView()->isOpaque());
    EXPECT_EQ(rgb(tiles().front()->titleLabel()->textColor()), (std::vector<int> { 255, 0, 0 }));
    auto screen = device->renderScreen();
    // The menu covers y from 488 to 568 and the titles end at 563, so this point near the corner
    // shows bare background.
    auto menuPixel = screen.pixelAtPoint(CGPointMake(315, 565));
    ASSERT_TRUE(menuPixel);
    EXPECT_NEAR(menuPixel->b, 0x40, 4) << "the menu shows its colour";

    // Colours switched off: the next layout pass leaves the menu as it is, new tiles go back to the theme.
    preferences.set(QVPreferences::kEnableColors, false);
    writePreferences(preferences);
    // Rewriting the file alone changes nothing on screen; the turn forces the layout pass that
    // builds new tiles.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::LandscapeLeft);
    device->advance(1);
    EXPECT_EQ(rgb(tiles().front()->titleLabel()->textColor()), (std::vector<int> { 0, 0, 0 }));
}

// Strongly red and strongly blue pixels under a text (the glyphs of a bar button's title).
struct Ink {
    int red { 0 };
    int blue { 0 };
};

TEST_F(EditorScreen, BarButtonsTakeTheItemsColourOnTheBarAndWhileAToolRuns)
{
    Value preferences = Value::dictionary();
    preferences.set(QVPreferences::kEnableColors, true);
    // On a white bar neither counter below reacts to the background, so what is counted comes from
    // the glyphs.
    preferences.set(QVPreferences::kNavigationBar, "#FFFFFF");
    preferences.set(QVPreferences::kNaviItemsTint, "#FF0000");
    writePreferences(preferences);
    // Finds a text on screen and counts its coloured pixels. A missing text is reported with
    // EXPECT, since ASSERT cannot be used in a lambda that returns a value; the zero counts then
    // fail the red check too.
    auto inkUnder = [&](const char* text) {
        Ink ink;
        auto found = driver->findFirstText(text);
        EXPECT_TRUE(found) << text;
        if (!found)
            return ink;
        auto screen = device->renderScreen();
        const CGRect r = found->rect;
        const CGFloat scale = screen.scale();
        // The rectangle is in points and the screen is read in pixels: at a scale of 2, x = 10 is
        // pixel 20.
        const int left = int(r.origin.x * scale), right = int(CGRectGetMaxX(r) * scale);
        const int top = int(r.origin.y * scale), bottom = int(CGRectGetMaxY(r) * scale);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                auto p = screen.pixel(x, y);
                if (!p)
                    continue;
                // Each comparison adds 0 or 1. A half-blended edge such as (255, 128, 128) is
                // counted as neither colour. The blue test leaves green out, so that a blue with a
                // good deal of green, such as the platform's usual tint, is noticed as well.
                ink.red += p->r > 160 && p->g < 100 && p->b < 100;
                ink.blue += p->b > 160 && p->r < 100;
            }
        }
        return ink;
    };
    startScriptedTool(solidImage(60, 80, 200, 200, 200));
    // Checked first with the tool's buttons and again after Back with the editor's own, since
    // these are different items on the bar.
    for (const char* text : { "Back", "OK" }) {
        const Ink ink = inkUnder(text);
        EXPECT_GT(ink.red, 10) << text;
        EXPECT_EQ(ink.blue, 0) << text;
    }
    ASSERT_TRUE(driver->tapText("Back"));
    device->advance(0.5);
    for (const char* text : { "Cancel", "Done" }) {
        const Ink ink = inkUnder(text);
        EXPECT_GT(ink.red, 10) << text;
        EXPECT_EQ(ink.blue, 0) << text;
    }
}

TEST_F(EditorScreen, WithoutColoursTheBarsKeepThePlatformLook)
{
    Value preferences = Value::dictionary();
    preferences.set(QVPreferences::kEnableColors, false);
    // A colour is stored although colours are off, which shows that the switch decides and not the
    // presence of a value.
    preferences.set(QVPreferences::kNavigationBar, "#102030");
    writePreferences(preferences);
    present(solidImage(60, 80, 200, 200, 200));
    EXPECT_FALSE(editor->navigationBar()->barTintColor());
    EXPECT_FALSE(editor->navigationBar()->titleTextAttributes().foregroundColor);
    EXPECT_FALSE(editor->menuView()->backgroundColor());
    EXPECT_EQ(editor->navigationBar()->barPosition(), UIBarPosition::TopAttached);
}

TEST_F(EditorScreen, BelowSevenTheBarSitsAtTheTopInBlackTranslucent)
{
    // Each row is a system version and the menu expected on it: 6.1 has the full set, 4.3 just
    // three tools.
    struct Case {
        const char* version;
        std::vector<std::string> titles;
    } cases[] = {
        { "6.1", kMenuTitles },
        { "4.3", { "Draw", "Splash", "Crop" } },
    };
    for (const auto& c : cases) {
        // Set before presenting, so that the editor is built under this version.
        DeviceSettings::shared().setSystemVersion(c.version);
        present(solidImage(60, 80, 200, 200, 200));
        EXPECT_EQ(editor->navigationBar()->frame().origin.y, 0) << c.version;
        EXPECT_EQ(editor->navigationBar()->barStyle(), UIBarStyle::BlackTranslucent);
        // With the bar at y = 0 the space begins at 44 and is 488 - 44 = 444 high, 20 more than
        // with the status bar above it.
        EXPECT_EQ(editor->scrollView()->frame(), CGRectMake(0, 44, 320, 444));
        EXPECT_EQ(tileTitles(), c.titles) << c.version;
        // The host must be free again before the next row presents its editor.
        host->dismissViewControllerAnimated(false);
        device->runUntilIdle();
    }
}

// MARK: tools, OK and Back

TEST_F(EditorScreen, ATileStartsItsToolAndOKTakesTheResult)
{
    auto before = solidImage(60, 80, 200, 200, 200);
    // The default answer is Image, so setting a result is enough to script a successful OK.
    ScriptedTool::s_script.result = solidImage(60, 80, 10, 20, 30);
    startScriptedTool(before);
    EXPECT_EQ(ScriptedTool::s_script.setups, 1);
    EXPECT_EQ(topTitle(), "Scripted");
    EXPECT_TRUE(driver->findFirstText("Back"));
    EXPECT_FALSE(driver->isVisible(*tiles().front())) << "the menu slid away";

    ASSERT_TRUE(driver->tapText("Scripted")) << "the title, not a tile";
    EXPECT_EQ(ScriptedTool::s_script.setups, 1) << "tiles are out of reach while a tool runs";

    ASSERT_TRUE(driver->tapText("OK"));
    device->advance(0.5);
    EXPECT_EQ(ScriptedTool::s_script.cleanups, 1);
    EXPECT_FALSE(editor->currentTool());
    // Compared by pointer: the editor takes the tool's image itself as its working image and shows
    // the same object.
    EXPECT_EQ(editor->workingImage(), ScriptedTool::s_script.result);
    EXPECT_EQ(editor->imageView()->image(), ScriptedTool::s_script.result);
    EXPECT_EQ(topTitle(), "Edit");
    EXPECT_TRUE(driver->isVisible(*tiles().front()));
    EXPECT_TRUE(editor->view()->isUserInteractionEnabled());
}

TEST_F(EditorScreen, OKWithAnErrorShowsTheAlertAndKeepsTheTool)
{
    auto before = solidImage(60, 80, 200, 200, 200);
    startScriptedTool(before);
    // Kept so that a failed OK can be shown to leave the very same working image in place.
    auto working = editor->workingImage();
    ScriptedTool::s_script.answer = Answer::Error;
    ASSERT_TRUE(driver->tapText("OK"));
    device->advance(0.5);
    auto alert = UIAlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message(), "The render ran out of paint");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    EXPECT_TRUE(scripted());
    EXPECT_EQ(editor->workingImage(), working);
    EXPECT_TRUE(editor->view()->isUserInteractionEnabled());
    // The alert is in front now, so this tap reaches its button and not the OK on the bar. The
    // tool must still be running afterwards.
    ASSERT_TRUE(driver->tapText("OK"));
    device->advance(0.5);
    EXPECT_FALSE(UIAlertView::visibleAlert());
    EXPECT_EQ(topTitle(), "Scripted");
}

// The third outcome besides an image and an error: both are null. The tool stays, its cleanup is
// not run, and the lock that OK puts on the view has to be lifted all the same.
TEST_F(EditorScreen, OKWithNothingToApplyKeepsTheToolSilently)
{
    startScriptedTool(solidImage(60, 80, 200, 200, 200));
    auto working = editor->workingImage();
    ScriptedTool::s_script.answer = Answer::Nothing;
    ASSERT_TRUE(driver->tapText("OK"));
    device->advance(0.5);
    EXPECT_FALSE(UIAlertView::visibleAlert());
    EXPECT_TRUE(scripted());
    EXPECT_EQ(ScriptedTool::s_script.cleanups, 0);
    EXPECT_EQ(editor->workingImage(), working);
    EXPECT_TRUE(editor->view()->isUserInteractionEnabled());
}

TEST_F(EditorScreen, BackDiscardsThePreview)
{
    startScriptedTool(solidImage(60, 80, 200, 200, 200));
    auto working = editor->workingImage();
    // Setting the image view alone is what a preview amounts to. The working image is not touched,
    // which is why Back can restore it.
    editor->imageView()->setImage(solidImage(30, 30, 255, 0, 0));
    ASSERT_TRUE(driver->tapText("Back"));
    device->advance(0.5);
    EXPECT_FALSE(editor->currentTool());
    EXPECT_EQ(ScriptedTool::s_script.cleanups, 1);
    EXPECT_EQ(editor->imageView()->image(), working);
    EXPECT_EQ(editor->workingImage(), working);
    EXPECT_EQ(topTitle(), "Edit");
}

TEST_F(EditorScreen, AToolEndedByItsOwnAnswerStaysAliveThroughOK)
{
    startScriptedTool(solidImage(60, 80, 200, 200, 200));
    ScriptedTool::s_script.answer = Answer::Base;
    // A picture other than the working image, so that the last check can tell which of the two was
    // adopted.
    editor->imageView()->setImage(solidImage(60, 80, 1, 2, 3));
    auto shown = editor->imageView()->image();
    // Weak, because a strong pointer in the test would itself keep the tool alive and hide both an
    // early release and a leak.
    std::weak_ptr<QVImageToolBase> tool = editor->currentTool();
    ASSERT_TRUE(driver->tapText("OK"));
    device->advance(0.5);
    EXPECT_TRUE(ScriptedTool::s_script.returnedFromAnswer);
    EXPECT_EQ(ScriptedTool::s_script.cleanups, 1);
    EXPECT_FALSE(editor->currentTool());
    EXPECT_FALSE(tool.lock()) << "released once OK is over";
    EXPECT_EQ(editor->workingImage(), shown) << "the stock answer is the image shown";
}

TEST_F(EditorScreen, SwitchingToTheSameToolAgainDoesNothing)
{
    startScriptedTool(solidImage(60, 80, 200, 200, 200));
    // Setting the running tool again must not end and restart it, which would lose its state; the
    // counters show neither a second setup nor a cleanup.
    editor->setCurrentTool(editor->currentTool());
    EXPECT_EQ(ScriptedTool::s_script.setups, 1);
    EXPECT_EQ(ScriptedTool::s_script.cleanups, 0);
    auto node = std::make_shared<QVImageToolInfo>();
    // The three names are one that no class has, a class that is not a tool, and an empty one. The
    // null node after the loop completes the set.
    for (const char* name : { "NoSuchTool", "QVImageToolInfo", "" }) {
        node->setToolName(name);
        editor->setupToolWithToolInfo(node);
    }
    editor->setupToolWithToolInfo(nullptr);
    EXPECT_TRUE(scripted()) << "nothing starts while a tool runs, and names that are no tool start nothing";
}

// MARK: render generations

TEST_F(EditorScreen, ASlowResultArrivingAfterBackIsDropped)
{
    startScriptedTool(solidImage(60, 80, 200, 200, 200));
    auto working = editor->workingImage();
    // Must come before the preview and the OK below, so that both renders stop at the gate.
    holdRenders();
    ScriptedTool::s_script.answer = Answer::Slow;
    ScriptedTool::s_script.result = solidImage(60, 80, 0, 0, 255);
    scripted()->preview(solidImage(60, 80, 255, 0, 0));
    ASSERT_TRUE(driver->tapText("OK"));
    EXPECT_FALSE(editor->view()->isUserInteractionEnabled()) << "OK waits for the render";
    // Called directly, because the view takes no touches while OK waits and a tap would not
    // arrive.
    editor->pushedCancelBtn(nullptr);
    // Both held renders finish only now, after the tool has ended, and neither may change the
    // picture.
    releaseRenders();
    device->advance(0.5);
    EXPECT_FALSE(editor->currentTool());
    EXPECT_EQ(editor->workingImage(), working);
    EXPECT_EQ(editor->imageView()->image(), working);
    // OK locked the view, and its render was dropped, so the unlocking cannot depend on that
    // result being accepted.
    EXPECT_TRUE(editor->view()->isUserInteractionEnabled());
}

TEST_F(EditorScreen, OKAdoptsTheFinalRenderNotAPreviewStillInFlight)
{
    startScriptedTool(solidImage(60, 80, 200, 200, 200));
    auto preview = solidImage(60, 80, 255, 0, 0);
    auto final = solidImage(60, 80, 0, 0, 255);
    holdRenders();
    // The preview takes its ticket first and OK a later one, and both wait at the same gate.
    // Workers may then finish in either order, and the final image has to win in both.
    scripted()->preview(preview);
    ScriptedTool::s_script.answer = Answer::Slow;
    ScriptedTool::s_script.result = final;
    ASSERT_TRUE(driver->tapText("OK"));
    releaseRenders();
    device->advance(0.5);
    EXPECT_FALSE(editor->currentTool());
    EXPECT_EQ(editor->workingImage(), final);
    EXPECT_EQ(editor->imageView()->image(), final);
}

TEST_F(EditorScreen, OnlyTheNewestPreviewLands)
{
    startScriptedTool(solidImage(60, 80, 200, 200, 200));
    auto tool = scripted();
    holdRenders();
    tool->preview(solidImage(10, 10, 255, 0, 0));
    // Read straight after the preview, so this is the generation that the preview's ticket
    // carries.
    uint64_t older = tool->generation();
    // A newer render that finishes first, handed back from here.
    auto newest = solidImage(10, 10, 0, 255, 0);
    // Taking a new ticket is enough to make the older generation stale, before anything has been
    // delivered.
    auto ticket = tool->beginRenderTicket();
    EXPECT_GT(ticket.generation, older);
    EXPECT_FALSE(tool->isCurrentGeneration(older));
    EXPECT_TRUE(tool->isCurrentGeneration(ticket.generation));
    std::weak_ptr<QVImageEditorViewController> weakEditor = editor;
    // Delivered from the test with no worker in between, so it arrives ahead of the held preview.
    // The lock needs no check because the fixture owns the editor.
    ticket.deliver([weakEditor, newest] { weakEditor.lock()->imageView()->setImage(newest); });
    // The older worker is still blocked at the gate while the main loop runs here.
    qv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(editor->imageView()->image(), newest);
    // The older one, released afterwards, must not cover it.
    releaseRenders();
    EXPECT_EQ(editor->imageView()->image(), newest);
    EXPECT_NE(editor->workingImage(), newest) << "previews never touch the working image";
}

// MARK: Done and Cancel

TEST_F(EditorScreen, DoneAndCancelReachTheDelegate)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    present(solidImage(60, 80, 200, 200, 200), delegate);
    ASSERT_TRUE(driver->tapText("Done"));
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(delegate->editor.lock(), editor);
    EXPECT_EQ(delegate->image, editor->workingImage());
    ASSERT_TRUE(delegate->sender);
    EXPECT_EQ(delegate->sender->systemItem(), UIBarButtonSystemItem::Done);
    // A delegate that answers Done leaves the editor on screen, so Cancel can be tried on the same
    // one.
    ASSERT_TRUE(driver->tapText("Cancel"));
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_EQ(host->presentedViewController(), editor) << "a delegate that answers dismisses the editor itself";
}

TEST_F(EditorScreen, DoneHandsOverTheUntouchedCopy)
{
    // Already upright, so nothing about it calls for conversion; the delegate must still get the
    // editor's copy and not the caller's object.
    auto photo = solidImage(60, 80, 10, 200, 30);
    auto delegate = std::make_shared<RecordingDelegate>();
    present(photo, delegate);
    ASSERT_TRUE(driver->tapText("Done"));
    ASSERT_TRUE(delegate->image);
    EXPECT_NE(delegate->image, photo);
    EXPECT_EQ(delegate->image->size(), CGSizeMake(60, 80));
    EXPECT_EQ(delegate->image->scale(), 1);
    EXPECT_EQ(delegate->image->imageOrientation(), UIImageOrientation::Up);
}

TEST_F(EditorScreen, WithoutAnAnsweringDelegateTheEditorDismissesItself)
{
    // In each row the two flags differ, so an editor that asked about the wrong callback would
    // produce the opposite result. In the first row Done is unanswered while Cancel is answered:
    // the editor must dismiss itself and call neither.
    struct Case {
        const char* button;
        bool answersFinish;
        bool answersCancel;
        bool dismissed;
    } cases[] = {
        { "Done", false, true, true },
        { "Cancel", true, false, true },
        { "Done", true, false, false },
        { "Cancel", false, true, false },
    };
    for (const auto& c : cases) {
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->answersFinish = c.answersFinish;
        delegate->answersCancel = c.answersCancel;
        present(solidImage(20, 20, 200, 200, 200), delegate);
        ASSERT_TRUE(driver->tapText(c.button)) << c.button;
        device->advance(1);
        EXPECT_EQ(host->presentedViewController() == nullptr, c.dismissed) << c.button << c.answersFinish;
        // Adding the counters covers both callbacks: none is called when the editor dismisses
        // itself, and exactly one when the delegate answers.
        EXPECT_EQ(delegate->finished + delegate->cancelled, c.dismissed ? 0 : 1);
        // An editor left to its delegate is still up and has to go before the next row.
        if (host->presentedViewController()) {
            host->dismissViewControllerAnimated(false);
            device->runUntilIdle();
        }
    }
    // No delegate at all: Done simply closes the editor and the edit is gone.
    present(solidImage(20, 20, 200, 200, 200));
    ASSERT_TRUE(driver->tapText("Done"));
    device->advance(1);
    EXPECT_FALSE(host->presentedViewController());
}

// MARK: fonts

TEST_F(EditorScreen, FontsAreRegisteredWhileOnScreen)
{
    auto& registry = qv::FontRegistry::shared();
    // Taken as a baseline, since other fonts may be registered already; the checks look at the
    // difference.
    const auto before = registry.registeredFiles().size();
    present(solidImage(20, 20, 200, 200, 200));
    auto fonts = qv::contentsOfDirectory(kFontsFolder);
    ASSERT_FALSE(fonts.empty());
    // With a baseline of 4 and 30 files the count must be 34, so a single file that fails to
    // register is noticed.
    EXPECT_EQ(registry.registeredFiles().size(), before + fonts.size());
    EXPECT_TRUE(UIFont::fontWithName("Comfortaa-Regular", 20)) << "offered to the text tool";
    EXPECT_FALSE(UIAlertView::visibleAlert());
    host->dismissViewControllerAnimated(false);
    device->runUntilIdle();
    // Leaving the screen must undo the registration in full, back to the baseline.
    EXPECT_EQ(registry.registeredFiles().size(), before);
    EXPECT_FALSE(UIFont::fontWithName("Comfortaa-Regular", 20));
    EXPECT_FALSE(UIAlertView::visibleAlert());
}

TEST_F(EditorScreen, AFailedRegistrationShowsTheAlertAndNothingElseChanges)
{
    // Switched on before presenting, because that is when the fonts are registered.
    qv::FontRegistry::setFailureInjection(true);
    present(solidImage(20, 20, 200, 200, 200));
    auto alert = UIAlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "oVantrex");
    EXPECT_EQ(alert->message(), "Something goes wrong, cannot Register Fonts");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(tileTitles(), kMenuTitles);
    // The first alert is closed and seen to be gone, so the one found after the dismissal must be
    // new.
    ASSERT_TRUE(driver->tapText("OK"));
    device->advance(1);
    EXPECT_FALSE(UIAlertView::visibleAlert());

    // The injection is still on, so unregistering fails in its turn and has its own message.
    host->dismissViewControllerAnimated(false);
    device->runUntilIdle();
    alert = UIAlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Something goes wrong, cannot Unregister Fonts");
}

TEST_F(EditorScreen, NoFontsFolderMeansNoRegistrationAndNoAlert)
{
    fs::remove_all(m_root.real(kFontsFolder));
    // With the injection on, any attempt to register would raise the alert. Its absence therefore
    // shows that no attempt was made, and not merely that one succeeded.
    qv::FontRegistry::setFailureInjection(true);
    present(solidImage(20, 20, 200, 200, 200));
    EXPECT_FALSE(UIAlertView::visibleAlert());
    host->dismissViewControllerAnimated(false);
    device->runUntilIdle();
    EXPECT_FALSE(UIAlertView::visibleAlert());
}

// MARK: what a person sees

TEST_F(EditorScreen, ScreenshotOfTheEditorWithItsMenu)
{
    present(cameraPhoto());
    // The picture goes into the build tree, which keeps the sources unchanged by a test run.
    const fs::path folder = fs::path(QV_BINARY_DIR) / "screenshots";
    fs::create_directories(folder);
    std::string error;
    ASSERT_TRUE(device->saveScreenshot((folder / "editor.png").string(), &error)) << error;

    // Titles sit under their icons inside the menu, and the photo fills the space between the bars.
    auto filter = tiles().front();
    auto icon = driver->visibleRect(*filter->iconView());
    auto title = driver->visibleRect(*filter->titleLabel());
    auto photo = driver->visibleRect(*editor->imageView());
    ASSERT_TRUE(icon && title && photo);
    // A 50-point icon centred in a 70-point tile starts at x = 10. It lies 5 points below the
    // menu's top at 488, and the title 60 below it, at 548.
    EXPECT_EQ(*icon, CGRectMake(10, 493, 50, 50));
    EXPECT_EQ(*title, CGRectMake(0, 548, 70, 15));
    // The photo must reach from the bar's lower edge at 64 to the menu's top at 488; half a point
    // is allowed for rounding.
    EXPECT_NEAR(photo->origin.y, 64, 0.5);
    EXPECT_NEAR(CGRectGetMaxY(*photo), 488, 0.5);
    EXPECT_NEAR(photo->origin.x, 1, 0.5);
}

} // namespace
