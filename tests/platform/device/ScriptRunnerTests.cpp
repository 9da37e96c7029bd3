/*
 * Runs short text scripts against a small screen and checks their effects, the number of commands
 * run, the time taken and the wording of failures. Tapping the button counts the tap and shows a
 * label with an animation, so a script can act and then look for the result; a pad records how far
 * it was dragged. A helper makes a fresh runner for each script it is given, while the views and
 * the tap count last for the whole test. Times are read from the device's clock.
 */
#include "support/DeviceTest.h"

#include "platform/device/ScriptRunner.h"
#include "platform/foundation/DarwinNotifyCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/services/ALAssetsLibrary.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "support/SyntheticImages.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

// A screen with a button that shows a "Done" label once tapped, and a pan pad.
class ScriptScreenTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        auto button = add<UIButton>(CGRectMake(20, 100, 120, 44));
        button->setTitle("Filter", UIControlStateNormal);
        done = add<UILabel>(CGRectMake(20, 160, 120, 30));
        done->setText("Done");
        done->setHidden(true);
        button->addAction(
            [this](UIControl&, UIEvent*) {
                ++taps;
                UIView::animateWithDuration(0.3, [this] { done->setHidden(false); });
            },
            UIControlEventTouchUpInside);
        auto pad = add(CGRectMake(0, 300, 320, 200));
        auto pan = std::make_shared<UIPanGestureRecognizer>();
        // The closure holds a plain pointer: the pad keeps the recogniser and the recogniser keeps
        // this closure, so a shared pointer to the pad would keep all three alive for good.
        pan->addAction([this, view = pad.get()](UIGestureRecognizer& g) {
            panned = static_cast<UIPanGestureRecognizer&>(g).translationInView(view);
        });
        pad->addGestureRecognizer(pan);
    }
    qv::ScriptRunner::Result run(const std::string& script, const std::string& output = "")
    {
        // An empty output means the default folder here, so a test of a runner with no output
        // folder has to build its own.
        qv::ScriptRunner runner(*driver, output.empty() ? folder() + "/out" : output);
        return runner.run(script);
    }

    std::shared_ptr<UILabel> done;
    int taps { 0 };
    CGPoint panned {};
};

} // namespace

TEST_F(ScriptScreenTest, RunsEveryLineAndWritesItsFiles)
{
    double start = device->now();
    auto result = run("# a session\n"
                      "tap \"Filter\"\n"
                      "wait 0.5\n"
                      "expect \"Done\"\n"
                      "drag 20 400 120 400 0.2\n"
                      "tap 80 122\n"
                      "screenshot after\n"
                      "dump tree\n");
    EXPECT_TRUE(result.ok) << result.message;
    // The script has eight lines, but the comment is not a command, so seven are counted.
    EXPECT_EQ(result.commandsRun, 7);
    // One tap is by title and one by position: (80, 122) is the centre of the button, 20 + 60 and
    // 100 + 22.
    EXPECT_EQ(taps, 2);
    // The drag covers 100 points; the check asks only for more than 80, as a pan may use up some
    // of the way before it is recognised.
    EXPECT_GT(panned.x, 80);
    // Only the wait and the drag move the clock: 0.5 + 0.2 = 0.7 seconds. The taps, the screenshot
    // and the dump take no device time.
    EXPECT_NEAR(device->now() - start, 0.7, 1e-9);
    EXPECT_TRUE(std::filesystem::exists(folder() + "/out/after.png"));
    std::ifstream dumped(folder() + "/out/tree.json");
    auto json = nlohmann::json::parse(dumped, nullptr, false);
    ASSERT_FALSE(json.is_discarded());
    EXPECT_EQ(json["windows"][0]["class"], "UIWindow");
}

TEST_F(ScriptScreenTest, StopsAtTheFailingLineAndSaysWhy)
{
    const struct {
        std::string script;
        std::string message;
        int ran;
    } cases[] = {
        { "expect \"Done\"\n", "line 1: expect \"Done\": no visible view shows \"Done\"", 0 },
        { "tap \"Filter\"\nexpect \"Missing\"\n", "line 2: expect \"Missing\": no visible view shows \"Missing\"", 1 },
        { "wait 1\ntap \"Filtre\"\ntap \"Filter\"", "line 2: tap \"Filtre\": no visible view shows \"Filtre\"", 1 },
        { "tap \"Filter\"\nfrobnicate 3\n", "line 2: frobnicate 3: unknown command \"frobnicate\"", 0 },
        { "tap 400 10", "line 1: tap 400 10: the point lies off the screen (320 x 568 points)", 0 },
        { "drag 10 10 10 -5", "line 1: drag 10 10 10 -5: the point lies off the screen (320 x 568 points)", 0 },
        { "type \"abc\"", "line 1: type \"abc\": nothing is editing text (no first responder takes the keyboard)", 0 },
    };
    for (const auto& c : cases) {
        int before = taps;
        auto result = run(c.script);
        EXPECT_FALSE(result.ok) << c.script;
        EXPECT_EQ(result.message, c.message);
        // The count covers commands that finished before the failing one: in the script with
        // "Filtre" the wait is counted and neither tap is.
        EXPECT_EQ(result.commandsRun, c.ran) << c.script;
        // A bad line stops the script before anything runs.
        if (c.message.find("unknown command") != std::string::npos) {
            EXPECT_EQ(taps, before);
        }
        // A case that tapped the button has shown the label; hiding it gives the next case the
        // same start.
        done->setHidden(true);
    }
}

TEST_F(ScriptScreenTest, WaitsLastUntilTheirConditionOrTheirTimeRunsOut)
{
    // The label shows two seconds from now; the notification is delivered before its wait line runs.
    qv::RunLoop::main().addTimer(2, 0, [this] { done->setHidden(false); });
    qv::DarwinNotifyCenter::shared().post("com.example.changed");
    const double start = device->now();
    auto result = run("wait-notification com.example.changed 1\nwait-text \"Done\" 5\n");
    EXPECT_TRUE(result.ok) << result.message;
    // The first wait ends at once and the second when the timer fires, so the run takes 2 seconds
    // and not its limits of 1 + 5.
    EXPECT_NEAR(device->now() - start, 2, 0.05);

    const struct {
        std::string script;
        std::string message;
        double waited;
    } cases[] = {
        { "wait-text \"Missing\" 1.5",
            "line 1: wait-text \"Missing\" 1.5: no visible view showed \"Missing\" within 1.5 seconds", 1.5 },
        // Deliveries count from the start of a run: the one above belonged to the first.
        { "wait-notification com.example.changed 1",
            "line 1: wait-notification com.example.changed 1: \"com.example.changed\" was not delivered within 1 "
            "second",
            1 },
    };
    for (const auto& c : cases) {
        const double before = device->now();
        auto failed = run(c.script);
        EXPECT_FALSE(failed.ok) << c.script;
        EXPECT_EQ(failed.message, c.message);
        EXPECT_NEAR(device->now() - before, c.waited, 0.05) << c.script;
    }
}

TEST_F(ScriptScreenTest, WaitIdleLastsWhileAnythingIsStillToHappen)
{
    const struct {
        const char* what;
        std::function<void()> start;
        // How long the device stays busy on its clock.
        double busy;
    } cases[] = {
        { "nothing", [] {}, 0 },
        // A spinner's or a display's ticks never end by themselves and do not count.
        { "a repeating timer", [] { qv::RunLoop::main().addTimer(0.1, 0.1, [] {}); }, 0 },
        { "a timer", [] { qv::RunLoop::main().addTimer(2, 0, [] {}); }, 2 },
        { "an animation", [this] { UIView::animateWithDuration(0.3, [this] { done->setAlpha(0.5); }); }, 0.3 },
        { "a render on the worker pool whose result is shown with an animation",
            [this] {
                // The wait has to follow the work from the pool's job to the posted task and on to
                // the 0.5 second animation. The alpha differs from the 0.5 set by the earlier
                // case, so there is a change to animate.
                qv::WorkerPool::shared().async([this] {
                    qv::RunLoop::main().post(
                        [this] { UIView::animateWithDuration(0.5, [this] { done->setAlpha(0.8); }); });
                });
            },
            0.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv::RunLoop::main().reset();
        c.start();
        const double before = device->now();
        auto result = run("wait-idle 5\n");
        EXPECT_TRUE(result.ok) << result.message;
        // The wait looks once a display frame.
        EXPECT_GE(device->now() - before, c.busy - 1e-9);
        // The wait may end up to two frames late, since work can finish between two looks; the
        // 1e-9 absorbs rounding in the clock's sums.
        EXPECT_LE(device->now() - before, c.busy + 2 * qv::RunLoop::kFrameInterval + 1e-9);
        EXPECT_FALSE(device->pendingWork());
    }

    // This timer needs 3 seconds where the wait allows 1, so the wait gives up after 1 and names
    // what is still to come.
    qv::RunLoop::main().addTimer(3, 0, [] {});
    const double before = device->now();
    auto late = run("wait-idle 1\n");
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.message,
        "line 1: wait-idle 1: the device was still busy after 1 second: a task or timer of the main run loop is still "
        "to run");
    EXPECT_NEAR(device->now() - before, 1, 0.05);
}

TEST_F(ScriptScreenTest, WaitIdleReturnsOnceASaveHasFinished)
{
    TempDeviceRoot root;
    ASSERT_TRUE(root.ok());
    auto library = std::make_shared<ALAssetsLibrary>();
    std::string savedURL;
    library->writeImageToSavedPhotosAlbum(testimages::solid(64, 48, { 200, 40, 40, 255 })->CGImage(),
        ALAssetOrientation::Up, [&](const std::string& url, const std::shared_ptr<NSError>&) { savedURL = url; });
    // Without a number the wait uses a limit of its own. The save's callback writes to a local
    // variable by reference, so it has to be delivered before this test returns.
    auto result = run("wait-idle\n");
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_FALSE(savedURL.empty());
    EXPECT_EQ(ALAssetsLibrary::pendingCallCount(), 0u);
}

TEST_F(ScriptScreenTest, FilesNeedAUsableOutputFolder)
{
    qv::ScriptRunner without(*driver, "");
    auto result = without.run("screenshot a");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "line 1: screenshot a: no output folder was given for screenshots and dumps");

    std::ofstream(folder() + "/file") << "x";
    // The parent of this folder is a regular file, so the folder cannot be made, whatever rights
    // the test runs with.
    auto blocked = run("dump tree", folder() + "/file/sub");
    EXPECT_FALSE(blocked.ok);
    EXPECT_NE(blocked.message.find("cannot make the output folder"), std::string::npos);

    qv::ScriptRunner runner(*driver, folder());
    EXPECT_FALSE(runner.runFile(folder() + "/no-such-script").ok);
    // The stream is a temporary, closed at the end of this statement, so the text is written out
    // before the script is read.
    std::ofstream(folder() + "/script.txt") << "tap \"Filter\"\n";
    EXPECT_TRUE(runner.runFile(folder() + "/script.txt").ok);
    EXPECT_EQ(taps, 1);
}
