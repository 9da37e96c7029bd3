/*
 * Drives a real SDL window with queued mouse, keyboard and quit events and checks that they arrive
 * as touches, text and a closed device. The window test runs twice: the outer run starts this same
 * program inside a private X server and reports its exit status, and the inner run, marked by an
 * environment variable, does the work. Queued events take effect when the device's clock advances.
 * A separate test checks that the automatic display choice stays headless when no graphical
 * session is announced.
 */
#include "support/DeviceTest.h"

#include "platform/device/SDLDisplay.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UISlider.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kInsideVariable = "QV_WINDOW_TEST_INSIDE_XVFB";

// Looks through PATH in order and answers the first executable match, or an empty string. An unset
// PATH falls back to two usual folders.
std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon yield one last empty entry. Empty entries mean the current
    // folder, so "/a::/b" tries /a, then ".", then /b.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// Runs this test program again inside a private X server, filtered to the named test; answers its exit status.
int runInsideXvfb(const std::string& xvfbRun, const std::string& testName)
{
    char self[4096];
    // readlink adds no terminator, so one byte is kept free for the zero written below.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = 0;
    // The -a lets xvfb-run pick a free display number, so parallel runs don't collide. The screen
    // is 1400 high to hold the 1136-pixel window.
    std::vector<std::string> args { xvfbRun, "-a", "-s", "-screen 0 1280x1400x24", self, "--gtest_filter=" + testName };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    // Marks the child as the inner run. Without it the child would start another copy of itself,
    // and so on.
    env.push_back(std::string(kInsideVariable) + "=1");
    // The X and SDL libraries keep allocations for the life of the process.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    // These arrays point into the strings of args and env, so neither vector may change from here
    // until the spawn. Both end with the null pointer that posix_spawn expects.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, xvfbRun.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    // A child killed by a signal has no exit status and counts as -1, so a crash fails the test
    // too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TextSink : public UIView {
public:
    using UIView::UIView;
    std::string text;
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& t) override { text += t; }
    void deleteBackward() override
    {
        if (!text.empty())
            text.pop_back();
    }
};

} // namespace

TEST_F(DeviceTest, MouseInTheWindowDrivesTheScreen)
{
    // Must match the test's own name, since it is the filter for the inner run.
    const std::string name = "DeviceTest.MouseInTheWindowDrivesTheScreen";
    if (!std::getenv(kInsideVariable)) {
        std::string xvfbRun = findOnPath("xvfb-run");
        if (xvfbRun.empty())
            GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs xvfb); the window test did not run";
        EXPECT_EQ(runInsideXvfb(xvfbRun, name), 0) << "the window test failed inside Xvfb (its output is above)";
        return;
    }

    std::string why;
    auto display = qv::SDLDisplay::open(CGSizeMake(640, 1136), &why);
    ASSERT_TRUE(display) << why;
    // Kept before the display is moved into the device, which owns it from then on; the pointer is
    // used to queue events.
    qv::SDLDisplay* sdl = display.get();
    device->setDisplay(std::move(display));
    EXPECT_TRUE(device->display().isInteractive());
    // Mouse positions are in window pixels. A point is multiplied by the screen scale and then by
    // the window's own scale.
    const double toWindow = device->screenScale() * sdl->windowScale();
    auto px = [&](double points) { return int(std::lround(points * toWindow)); };

    // One finger: drag the slider's thumb most of the way.
    auto slider = add<UISlider>(CGRectMake(20, 100, 280, 40));
    // The thumb's centre at the slider's left end, where the drag has to start to catch it.
    const double thumbX = 20 + UISlider::kThumbDiameter / 2;
    ASSERT_TRUE(sdl->queueMouseEvent(qv::SDLDisplay::MouseAction::Down, px(thumbX), px(120)));
    // Ten moves of 20 points carry the thumb 200 points along a 280-point slider. The usable track
    // is shorter by the thumb, hence a range around 0.8 rather than one value.
    for (int step = 1; step <= 10; ++step)
        sdl->queueMouseEvent(qv::SDLDisplay::MouseAction::Move, px(thumbX + step * 20), px(120));
    sdl->queueMouseEvent(qv::SDLDisplay::MouseAction::Up, px(thumbX + 200), px(120));
    // Nothing has reached the slider until now; advancing the clock delivers the queued events.
    device->advance(0.1);
    EXPECT_GT(slider->value(), 0.7f);
    EXPECT_LT(slider->value(), 0.9f);

    // Alt + drag: two fingers mirrored about the screen's centre spread to twice their distance.
    auto pad = add(CGRectMake(0, 200, 320, 200));
    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    CGFloat scale = 0;
    pinch->addAction([&](UIGestureRecognizer&) { scale = pinch->scale(); });
    pad->addGestureRecognizer(pinch);
    sdl->queueModifier(true);
    // The finger starts 50 points left of the centre at x 160 and ends 100 left of it. With its
    // mirror image the distance grows from 100 to 200, a scale of 2. The y of 284 is half the
    // screen's height, so the fingers stay level.
    sdl->queueMouseEvent(qv::SDLDisplay::MouseAction::Down, px(110), px(284));
    for (int step = 1; step <= 5; ++step)
        sdl->queueMouseEvent(qv::SDLDisplay::MouseAction::Move, px(110 - step * 10), px(284));
    sdl->queueMouseEvent(qv::SDLDisplay::MouseAction::Up, px(60), px(284));
    sdl->queueModifier(false);
    device->advance(0.1);
    EXPECT_NEAR(scale, 2, 0.05);

    // Typed characters reach the first responder.
    auto field = add<TextSink>(CGRectMake(0, 450, 320, 40));
    ASSERT_TRUE(field->becomeFirstResponder());
    sdl->queueText("hé");
    device->advance(0.05);
    EXPECT_EQ(field->text, "hé");
    field->resignFirstResponder();

    // Closing the window ends the session.
    EXPECT_FALSE(device->isClosed());
    sdl->queueQuit();
    device->advance(0.05);
    EXPECT_TRUE(device->isClosed());
}

TEST(DisplayChoice, AutomaticStaysHeadlessWithoutAGraphicalSession)
{
    // Keep the session's variables aside for the duration of the test.
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY" })
        if (const char* value = std::getenv(name)) {
            // Copied before the variable is removed, because unsetenv may invalidate the pointer
            // from getenv.
            saved.emplace_back(name, value);
            ::unsetenv(name);
        }
    std::string note;
    auto automatic = qv::makeDisplay(qv::DisplayChoice::Automatic, CGSizeMake(640, 1136), &note);
    EXPECT_EQ(automatic->name(), "headless");
    EXPECT_FALSE(automatic->isInteractive());
    // Falling back to headless is an ordinary outcome here, so it leaves no note.
    EXPECT_EQ(note, "");
    for (auto& [name, value] : saved)
        ::setenv(name.c_str(), value.c_str(), 1);
    // Runs after the variables are restored: an explicit headless choice holds even when a session
    // is available.
    EXPECT_EQ(qv::makeDisplay(qv::DisplayChoice::Headless, CGSizeMake(640, 1136))->name(), "headless");
}
