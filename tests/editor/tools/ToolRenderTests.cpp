// How the rendering tools behave around their renders, driven on the simulated phone: an OK whose render fails
// leaves a tool that still answers, a tool opened again while its previous instance still renders previews at once,
// and an OK with no picture to render says so.

#include "editor/framework/QVImageEditorViewController.h"
#include "editor/tools/adjustment/QVAdjustmentTool.h"
#include "editor/tools/blur/QVBlurTool.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "editor/tools/effect/QVEffectTool.h"
#include "editor/tools/effect/QVHueEffect.h"
#include "editor/tools/filter/QVFilterTool.h"
#include "editor/tools/tonecurve/QVControlPoint.h"
#include "editor/tools/tonecurve/QVToneCurveTool.h"
#include "editor/tools/tonecurve/QVToneCurveView.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

using testimages::samePixels;

// Sky over a meadow with a sun up right, 900 x 1200.
std::shared_ptr<UIImage> photo()
{
    static auto image = testimages::meadowPhoto(900, 1200);
    return image;
}

// Keeps every worker of the shared pool waiting until released, so whatever is queued meanwhile stays queued: a
// render asked for now is still rendering for as long as the hold lasts. Nothing may wait for the pool meanwhile.
class WorkerHold {
public:
    WorkerHold()
    {
        auto gate = m_release.get_future().share();
        auto& pool = qv::WorkerPool::shared();
        for (unsigned i = 0; i < pool.threadCount(); ++i)
            pool.async([gate] { gate.wait(); });
    }
    ~WorkerHold() { release(); }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_release.set_value();
    }

private:
    std::promise<void> m_release;
    bool m_released { false };
};

class ToolRenderScreen : public EditorScreenFixture {
public:
    // What the rows of the tables below reach for.
    template<class Tool> std::shared_ptr<Tool> tool() const { return currentTool<Tool>(); }
    bool tapText(const std::string& text) { return driver->tapText(text); }
    void drag(CGPoint from, CGPoint to) { driver->drag(from, to); }

    // A drag of the slider's thumb by `dx` points.
    void dragThumb(const UISlider& slider, CGFloat dx)
    {
        auto thumb = driver->visibleRect(slider);
        ASSERT_TRUE(thumb);
        const CGPoint middle
            = CGPointMake(thumb->origin.x + thumb->size.width / 2, thumb->origin.y + thumb->size.height / 2);
        driver->drag(middle, CGPointMake(middle.x + dx, middle.y));
    }

    // Taps a tile of the tool's own strip by its title, scrolled into view first.
    void tapStripTile(const std::shared_ptr<UIScrollView>& strip, const std::string& title)
    {
        for (auto& tile : tilesOf(strip))
            if (tile->title() == title)
                scrollToShow(*strip, *tile);
        ASSERT_TRUE(driver->tapText(title)) << title;
    }

protected:
    // Opens the tool titled `title` from the editor's menu without waiting for the worker pool.
    void openWithoutSettling(const std::string& title)
    {
        device->advance(0.5);
        for (auto& tile : tilesOf(editor->menuView()))
            if (tile->title() == title)
                scrollToShow(*editor->menuView(), *tile);
        ASSERT_TRUE(driver->tapText(title)) << title;
        device->advance(0.5);
    }

    bool spinnerShows() const { return !driver->findViews<UIActivityIndicatorView>().empty(); }

    // The "Error" alert with the render's failure, dismissed.
    void expectRenderErrorAlert()
    {
        auto alert = UIAlertView::visibleAlert();
        EXPECT_TRUE(alert) << "the failure is shown";
        if (!alert)
            return;
        EXPECT_EQ(alert->title(), "Error");
        EXPECT_EQ(alert->message(), "The photo could not be rendered.");
        alert->dismissWithClickedButtonIndex(0, false);
        device->runUntilIdle();
    }
};

// A rendering tool: how a person opens and changes it, and what its preview must then show.
struct RenderingTool {
    std::string title;
    // After the tool opened: whatever the change below needs first.
    std::function<void(ToolRenderScreen&)> prepare;
    // A person's change that asks for a preview.
    std::function<void(ToolRenderScreen&)> change;
    // What the preview of the tool's current state is.
    std::function<std::shared_ptr<UIImage>(ToolRenderScreen&)> preview;
    // The picture OK renders from; emptied, OK's render fails while previews still work. Null for tools whose OK
    // does not render from a picture of its own.
    std::function<std::shared_ptr<UIImage>&(ToolRenderScreen&)> finalSource;
};

void PrintTo(const RenderingTool& tool, std::ostream* out) { *out << tool.title; }

// A title as a case or file name: its letters and digits.
std::string alnum(const std::string& title)
{
    std::string name;
    for (char c : title)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

std::string caseName(const ::testing::TestParamInfo<RenderingTool>& info) { return alnum(info.param.title); }

// The full-size picture the current tool renders OK from. The tool keeps it as a member; its getter hands out a view.
template<class Tool> std::shared_ptr<UIImage>& originalOf(ToolRenderScreen& screen)
{
    return const_cast<std::shared_ptr<UIImage>&>(screen.tool<Tool>()->originalImage());
}

class ToolRender : public ToolRenderScreen, public ::testing::WithParamInterface<RenderingTool> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ToolRenderScreen::SetUp());
        ASSERT_NO_FATAL_FAILURE(present(photo()));
    }
    void open()
    {
        ASSERT_TRUE(tapMenuTile(GetParam().title)) << GetParam().title;
        ASSERT_TRUE(editor->currentTool());
        if (GetParam().prepare)
            GetParam().prepare(*this);
        settle();
    }
    void expectPreviewOfCurrentState()
    {
        auto expected = GetParam().preview(*this);
        ASSERT_TRUE(expected);
        EXPECT_TRUE(samePixels(editor->imageView()->image(), expected)) << "the preview shows the latest change";
    }
};

const RenderingTool kAdjustment {
    .title = "Adjustment",
    .prepare = {},
    .change
    = [](ToolRenderScreen& screen) { screen.dragThumb(*screen.tool<QVAdjustmentTool>()->saturationSlider(), -150); },
    .preview =
        [](ToolRenderScreen& screen) {
            auto tool = screen.tool<QVAdjustmentTool>();
            return QVAdjustmentTool::filteredImage(tool->thumbnailImage(), tool->values());
        },
    .finalSource = originalOf<QVAdjustmentTool>,
};

const RenderingTool kEffect {
    .title = "Effect",
    .prepare = [](ToolRenderScreen& screen) { ASSERT_TRUE(screen.tapText("Hue")); },
    .change =
        [](ToolRenderScreen& screen) {
            auto hue = std::dynamic_pointer_cast<QVHueEffect>(screen.tool<QVEffectTool>()->selectedEffect());
            ASSERT_TRUE(hue);
            screen.dragThumb(*hue->hueSlider(), 90);
        },
    .preview =
        [](ToolRenderScreen& screen) {
            auto tool = screen.tool<QVEffectTool>();
            return tool->selectedEffect()->applyEffect(tool->thumbnailImage());
        },
    .finalSource = originalOf<QVEffectTool>,
};

const RenderingTool kBlur {
    .title = "Blur & Focus",
    .prepare = {},
    .change = [](ToolRenderScreen& screen) { ASSERT_TRUE(screen.tapText("Circle")); },
    .preview =
        [](ToolRenderScreen& screen) {
            auto tool = screen.tool<QVBlurTool>();
            return tool->buildResultImage(tool->thumbnailImage(), tool->currentBlurImage());
        },
    .finalSource = originalOf<QVBlurTool>,
};

const RenderingTool kToneCurve {
    .title = "ToneCurve",
    .prepare = {},
    .change =
        [](ToolRenderScreen& screen) {
            auto point = screen.tool<QVToneCurveTool>()->tonecurveView()->controlPoints()[2];
            const CGPoint from = point->superview()->convertPointToView(point->center(), nullptr);
            screen.drag(from, CGPointMake(from.x, from.y - 60));
        },
    .preview =
        [](ToolRenderScreen& screen) {
            auto tool = screen.tool<QVToneCurveTool>();
            return QVToneCurveTool::filteredImage(tool->thumbnailImage(), tool->tonecurveView()->pointValues());
        },
    .finalSource = originalOf<QVToneCurveTool>,
};

const RenderingTool kFilter {
    .title = "Filter",
    .prepare = {},
    .change = [](ToolRenderScreen& screen) { screen.tapStripTile(screen.tool<QVFilterTool>()->menuScroll(), "Sepia"); },
    .preview =
        [](ToolRenderScreen& screen) {
            return QVFilterTool::filteredImage(screen.tool<QVFilterTool>()->originalImage(), "QVDefaultSepiaFilter");
        },
    .finalSource = {},
};

// MARK: a failed OK

using FailedOK = ToolRender;

TEST_P(FailedOK, ShowsTheErrorAndTheToolTakesChangesAndARetry)
{
    ASSERT_NO_FATAL_FAILURE(open());
    auto tool = editor->currentTool();
    auto& source = GetParam().finalSource(*this);
    auto kept = source;
    source = nullptr;
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    screenshot("failed-ok-" + alnum(GetParam().title) + ".png");
    expectRenderErrorAlert();
    EXPECT_EQ(editor->currentTool(), tool) << "the tool stays";
    EXPECT_FALSE(spinnerShows()) << "the spinner stops";
    EXPECT_TRUE(editor->view()->isUserInteractionEnabled());

    source = kept;
    GetParam().change(*this);
    settle();
    expectPreviewOfCurrentState();

    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    EXPECT_FALSE(UIAlertView::visibleAlert());
    EXPECT_FALSE(editor->currentTool()) << "the retry went through";
    auto result = editor->workingImage();
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    EXPECT_EQ(testimages::pixelHeight(result), 1200u);
    EXPECT_FALSE(samePixels(result, original)) << "with the change";
    EXPECT_FALSE(spinnerShows());
}

TEST_P(FailedOK, BackThenLeavesTheToolAndRestoresThePhoto)
{
    ASSERT_NO_FATAL_FAILURE(open());
    GetParam().finalSource(*this) = nullptr;
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    expectRenderErrorAlert();
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    EXPECT_EQ(editor->imageView()->image(), original);
    EXPECT_EQ(editor->workingImage(), original);
    EXPECT_FALSE(spinnerShows());
}

INSTANTIATE_TEST_SUITE_P(Tools, FailedOK, ::testing::Values(kAdjustment, kEffect, kBlur, kToneCurve), caseName);

// MARK: opening a tool again while its last instance still renders

using ReopenedTool = ToolRender;

TEST_P(ReopenedTool, PreviewsWhileTheClosedInstanceStillRenders)
{
    ASSERT_NO_FATAL_FAILURE(open());
    auto closed = editor->currentTool();
    {
        WorkerHold hold;
        GetParam().change(*this);
        ASSERT_TRUE(driver->tapText("Back"));
        ASSERT_NO_FATAL_FAILURE(openWithoutSettling(GetParam().title));
        ASSERT_TRUE(editor->currentTool());
        ASSERT_NE(editor->currentTool(), closed);
        if (GetParam().prepare)
            GetParam().prepare(*this);
        device->runUntilIdle();
        GetParam().change(*this);
        device->runUntilIdle();
    }
    settle();
    expectPreviewOfCurrentState();
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ReopenedTool, ::testing::Values(kAdjustment, kEffect, kBlur, kToneCurve, kFilter), caseName);

// MARK: nothing to render

struct Unrenderable {
    std::string name;
    std::function<std::shared_ptr<UIImage>()> picture;
};

const std::vector<std::string> kToolTitles { "Filter", "Adjustment", "Effect", "Blur & Focus", "Rotate", "Draw",
    "Splash", "Crop", "Resize", "ToneCurve", "Sticker", "BEmos", "Emoticons", "Text" };

class NothingToRender : public ToolRenderScreen,
                        public ::testing::WithParamInterface<std::tuple<std::string, Unrenderable>> { };

void PrintTo(const Unrenderable& picture, std::ostream* out) { *out << picture.name; }

TEST_P(NothingToRender, OKShowsAnErrorAndKeepsTheTool)
{
    const auto& [title, picture] = GetParam();
    ASSERT_NO_FATAL_FAILURE(present(picture.picture()));
    ASSERT_FALSE(editor->workingImage()) << "the editor has no picture to work on";
    ASSERT_TRUE(tapMenuTile(title));
    auto tool = editor->currentTool();
    ASSERT_TRUE(tool);
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    expectRenderErrorAlert();
    EXPECT_EQ(editor->currentTool(), tool);
    EXPECT_FALSE(spinnerShows());
    EXPECT_TRUE(editor->view()->isUserInteractionEnabled());
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    EXPECT_FALSE(editor->currentTool());
}

INSTANTIATE_TEST_SUITE_P(Tools, NothingToRender,
    ::testing::Combine(::testing::ValuesIn(kToolTitles),
        ::testing::Values(
            // Too tall for any bitmap the editor could copy it into.
            Unrenderable { "Sliver",
                [] {
                    return testimages::solid(1, 60000, { 90, 140, 200, 255 });
                } },
            // The photo's file vanished before the editor opened.
            Unrenderable { "NoPhoto", [] { return std::shared_ptr<UIImage>(); } })),
    [](const auto& info) { return alnum(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name; });

} // namespace
