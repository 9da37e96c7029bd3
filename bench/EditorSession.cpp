/*
 * Runs the photo editor on a simulated phone inside the benchmark process and works it by taps,
 * drags and typed text. The first call to shared() builds a temporary device root, registers the
 * classes and puts a photo browser in the window; shutdown() takes it down. A photo goes from a
 * cached JPEG into the library and the browser, the edit button opens the editor on it, and tools
 * are opened by title. Whether the editor is open is asked of the view controllers, while m_opened
 * remembers the picture it started with. Setup failures end the process through fail().
 */
#include "bench/EditorSession.h"

#include "editor/framework/EditorClasses.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/tools/draw/QVDrawTool.h"
#include "editor/tools/rotate/QVRotateTool.h"
#include "editor/tools/text/QVTextTool.h"
#include "editor/tools/tonecurve/QVControlPoint.h"
#include "editor/tools/tonecurve/QVToneCurveTool.h"
#include "editor/tools/tonecurve/QVToneCurveView.h"
#include "hosts/photos/PUPhotoBrowserController.h"
#include "hosts/quillora/DemoRoot.h"
#include "integration/IntegrationClasses.h"
#include "integration/QuilloraStartup.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/device/PlatformClasses.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIWindow.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace qv::bench {

namespace {

// Holds the one session behind a pointer, so that shutdown() can destroy it at a chosen moment
// instead of leaving it to static destruction. After that, shared() would build a new one.
std::unique_ptr<EditorSession>& sharedSlot()
{
    static std::unique_ptr<EditorSession> session;
    return session;
}

// The photos are made once per build tree: a 48-megapixel scene takes seconds to draw and encode.
fs::path photoCache()
{
    std::error_code error;
    // The folder sits beside the executable, found through its own link in /proc, so the working
    // directory does not matter. If the link cannot be read the path is just "photos", relative to
    // the working directory.
    fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path() / "photos";
    fs::create_directories(folder, error);
    return folder;
}

} // namespace

namespace {

EditorSession::CameraPhotoMaker& cameraPhotoMaker()
{
    // A local static is built on first use, so a maker may be set even from another file's static
    // initialiser.
    static EditorSession::CameraPhotoMaker maker;
    return maker;
}

} // namespace

void EditorSession::setCameraPhotoMaker(CameraPhotoMaker maker) { cameraPhotoMaker() = std::move(maker); }

std::string EditorSession::cameraFile(Photo photo)
{
    const CGSize size = pixelSize(photo);
    const fs::path file = photoCache() / (std::string("camera-") + label(photo) + ".jpg");
    // A cached file wins before the maker is looked at, so a program without a maker can use
    // photos another one made. The name holds just the label, as in camera-12mp.jpg, so a changed
    // maker has no effect until the file is deleted.
    if (fs::exists(file))
        return file.string();
    if (!cameraPhotoMaker())
        return {};
    const std::vector<uint8_t> bytes = cameraPhotoMaker()(int(size.width), int(size.height));
    if (bytes.empty())
        return {};
    // The bytes go to a second name in the same folder and are renamed once the stream has closed
    // at the end of its statement. A run stopped while writing therefore leaves no half-written
    // JPEG under the name that the check above accepts.
    const fs::path partial = file.string() + ".partial";
    std::ofstream(partial, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    fs::rename(partial, file);
    return file.string();
}

namespace {

std::vector<uint8_t> fileBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

void fail(const std::string& what)
{
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    // Does not return, which is why callers go straight on to use the value they have just
    // checked.
    std::exit(2);
}

} // namespace

CGSize EditorSession::pixelSize(Photo photo)
{
    switch (photo) {
    case Photo::OneMP:
        return CGSizeMake(1152, 864);
    case Photo::TwelveMP:
        return CGSizeMake(4032, 3024);
    case Photo::FortyEightMP:
        return CGSizeMake(8064, 6048);
    }
    return CGSizeZero;
}

const char* EditorSession::label(Photo photo)
{
    switch (photo) {
    case Photo::OneMP:
        return "1mp";
    case Photo::TwelveMP:
        return "12mp";
    case Photo::FortyEightMP:
        return "48mp";
    }
    return "";
}

EditorSession& EditorSession::shared()
{
    auto& slot = sharedSlot();
    // The constructor is private, so the object is made with new here and not with make_unique.
    if (!slot)
        slot.reset(new EditorSession());
    return *slot;
}

void EditorSession::shutdown() { sharedSlot().reset(); }

EditorSession::EditorSession()
{
    std::string pattern = (fs::temp_directory_path() / "qv-bench-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so the string must be writable and is
    // read as the root only afterwards.
    if (!::mkdtemp(pattern.data()))
        fail("no temporary device root");
    m_root = pattern;
    // Laid out as `quillora install` lays out a root: the preferences of first use have every tool on.
    std::string error;
    if (!qv::installDeviceRoot(m_root, error))
        fail("the device root could not be installed: " + error);

    // The host's start, then what the library's load-time constructor runs once the loader maps it.
    DeviceSettings::shared().reset();
    // Classes are registered before anything looks them up: the browser below is found by its
    // class name.
    qvRegisterPlatformClasses();
    PUPhotoBrowserController::registerClasses();
    qvRegisterEditorClasses();
    qvRegisterIntegrationClasses();
    quilloraPreferencesConstructor();
    quilloraHooksConstructor();

    qv::RunLoop::main().reset();
    m_device = std::make_unique<qv::Device>(qv::DeviceClock::Manual);
    m_driver = std::make_unique<qv::DeviceDriver>(*m_device);
    // A class that is not registered leaves the browser null and ends in fail(), before the
    // navigation controller is built around it.
    Class cls = objc_getClass("PUPhotoBrowserController");
    m_browser = cls ? qv_cast<PUPhotoBrowserController>(cls->createInstance()) : nullptr;
    if (!m_browser)
        fail("the photo browser could not be made");
    m_navigation = UINavigationController::initWithRootViewController(m_browser);
    UIViewController::setRootViewControllerOfWindow(m_device->window(), m_navigation);
    m_device->window()->makeKeyAndVisible();
    m_device->runUntilIdle();
}

EditorSession::~EditorSession()
{
    // Closing the editor taps buttons and advances the clock, so it has to come while the browser,
    // the driver and the device still exist. The driver goes before the device it was built on,
    // and the folder goes last, with an error code so that a failed removal cannot throw from a
    // destructor.
    closeEditor();
    m_navigation.reset();
    m_browser.reset();
    m_driver.reset();
    m_device.reset();
    qv::RunLoop::main().reset();
    std::error_code error;
    fs::remove_all(m_root, error);
}

void EditorSession::addPhoto(Photo photo)
{
    // Each size is added to the library once per session; later calls reuse the stored asset,
    // whose id showInBrowser compares.
    if (m_assets.count(photo))
        return;
    auto library = PhotoLibrary::open();
    auto asset = library ? library->addImageData(fileBytes(cameraFile(photo))) : std::nullopt;
    if (!asset)
        fail(std::string("the ") + label(photo) + " photo could not be added to the library");
    m_assets[photo] = *asset;
}

void EditorSession::showInBrowser(Photo photo)
{
    closeEditor();
    addPhoto(photo);
    // The browser already shows this photo alone, so setting it again would only repeat the work.
    // m_shown needs no update here.
    if (m_browser->assets().size() == 1 && m_browser->assets().front().id == m_assets[photo].id)
        return;
    // One photo at a time, so the browser never holds a neighbour of another size.
    m_browser->setAssets({ m_assets[photo] }, 0);
    m_shown = photo;
    settle();
}

void EditorSession::openEditor()
{
    if (!m_driver->tapText("qilIcon"))
        fail("the edit button is not on the screen");
    qv::RunLoop::main().runUntilSettled();
    // The presentation slides in; its frames cost no wall time on the manual clock.
    m_device->advance(0.6);
    qv::RunLoop::main().runUntilSettled();
    // Draws the first frame within openEditor, so that a caller timing this method includes it.
    renderFrame();
    auto editor = this->editor();
    if (!editor)
        fail("the editor did not open");
    // ensureFreshEditor later compares this picture with the editor's current one to tell whether
    // an edit was adopted.
    m_opened = editor->workingImage();
}

void EditorSession::ensureFreshEditor(Photo photo)
{
    auto editor = this->editor();
    const auto opened = m_opened.lock();
    // The editor is reused only if it shows the same photo, has no tool open and still holds the
    // very picture it opened with. Testing the locked pointer first matters: an expired one is
    // null and would otherwise equal a null working image.
    if (editor && m_shown == photo && !editor->currentTool() && opened && editor->workingImage() == opened)
        return;
    showInBrowser(photo);
    openEditor();
    // openEditor stops at the first frame; this lets work still under way finish before the caller
    // starts measuring.
    settle();
}

void EditorSession::closeEditor()
{
    // Only looked at, never held across the settles: the editor goes when it is dismissed, as in the app.
    if (!editor())
        return;
    // With a tool open the way out takes two steps: Back leaves the tool, then Cancel leaves the
    // editor. If Cancel cannot be tapped, the browser dismisses the editor directly.
    if (editor()->currentTool())
        tapAndSettle("Back");
    settle();
    if (!tapAndSettle("Cancel"))
        m_browser->dismissViewControllerAnimated(false);
    settle();
    m_opened.reset();
}

bool EditorSession::openTool(const std::string& title)
{
    auto editor = this->editor();
    if (!editor)
        return false;
    settle();
    if (auto menu = editor->menuView()) {
        for (auto& view : menu->subviews()) {
            auto tile = std::dynamic_pointer_cast<QVToolbarMenuItem>(view);
            if (!tile || tile->title() != title)
                continue;
            // The furthest the menu can scroll, held at zero when the content is narrower than the
            // menu, because clamp needs its bounds in order. With content 1200 wide and a menu of
            // 375 the limit is 825: a tile at 900 scrolls to 800, one at 1100 stops at 825, and
            // one at 50 stays at 0.
            const CGFloat most = std::max<CGFloat>(0, menu->contentSize().width - menu->bounds().size.width);
            menu->setContentOffset(CGPointMake(std::clamp<CGFloat>(tile->frame().origin.x - 100, 0, most), 0));
            m_device->runUntilIdle();
        }
    }
    const bool tapped = m_driver->tapText(title);
    settle();
    // A tap that found its text is not enough: the title could have been tapped without a tool
    // starting, so the editor must report one too.
    return tapped && editor->currentTool();
}

bool EditorSession::tapAndSettle(const std::string& text)
{
    // Unlike settle(), this does not advance the clock itself, so an animation that needs time
    // still wants a settle() afterwards. The result says only whether the text was found and
    // tapped.
    const bool tapped = m_driver->tapText(text);
    qv::RunLoop::main().runUntilSettled();
    return tapped;
}

void EditorSession::settle(double seconds)
{
    // The first run lets pending work start its animations, the advance carries them to their end,
    // and the second run handles what their completion queued.
    qv::RunLoop::main().runUntilSettled();
    m_device->advance(seconds);
    qv::RunLoop::main().runUntilSettled();
}

void EditorSession::renderFrame()
{
    auto frame = m_device->renderScreen();
    if (!frame.isValid())
        fail("no frame");
}

void EditorSession::screenshot(const std::string& name)
{
    const char* folder = std::getenv("QV_SCREENSHOT_DIR");
    // An empty variable counts as unset.
    if (folder && *folder)
        m_device->saveScreenshot((fs::path(folder) / (name + ".png")).string());
}

int64_t EditorSession::newestAssetId()
{
    auto library = PhotoLibrary::open();
    auto newest = library ? library->newestAsset() : std::nullopt;
    // Zero stands for a library that cannot be opened or has no photo, so callers can compare ids
    // without a separate check.
    return newest ? newest->id : 0;
}

void EditorSession::dismissShareSheet()
{
    settle();
    // The sheet may hang from either controller, so both are asked.
    if (m_navigation->presentedViewController())
        m_navigation->dismissViewControllerAnimated(false);
    if (m_browser->presentedViewController())
        m_browser->dismissViewControllerAnimated(false);
    settle();
    m_opened.reset();
}

std::shared_ptr<QVImageEditorViewController> EditorSession::editor() const
{
    // The editor may be presented by the browser or by the navigation controller. The cast keeps
    // another presented controller, such as the share sheet, from being taken for it.
    for (const auto& presenter : { std::static_pointer_cast<UIViewController>(m_browser),
             std::static_pointer_cast<UIViewController>(m_navigation) })
        if (auto editor = std::dynamic_pointer_cast<QVImageEditorViewController>(presenter->presentedViewController()))
            return editor;
    return nullptr;
}

CGSize EditorSession::photoOnScreenPixels() const
{
    auto editor = this->editor();
    if (!editor || !editor->imageView())
        return CGSizeZero;
    const CGSize points = editor->imageView()->frame().size;
    const CGFloat scale = m_device->screenScale();
    // Points times the screen scale, rounded to whole pixels: 320 points at scale 2 give 640.
    return CGSizeMake(std::round(points.width * scale), std::round(points.height * scale));
}

bool EditorSession::openAndChange(const std::string& tool)
{
    if (!openTool(tool))
        return false;
    auto editor = this->editor();
    auto& driver = *m_driver;
    if (tool == "Rotate") {
        auto rotate = std::dynamic_pointer_cast<QVRotateTool>(editor->currentTool());
        if (!rotate || !rotate->rotateSlider())
            return false;
        // The slider's value is the turn in half turns; the peer turns by the same angle.
        rotate->rotateSlider()->setValue(float(kRotateDegrees / 180));
        // In UIKit, setting a slider's value from code sends no event, so the change is announced
        // by hand for the tool to hear of it.
        rotate->rotateSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
    } else if (tool == "ToneCurve") {
        auto curve = std::dynamic_pointer_cast<QVToneCurveTool>(editor->currentTool());
        if (!curve || !curve->tonecurveView() || curve->tonecurveView()->controlPoints().size() < 3)
            return false;
        // The middle point a quarter of the grid up: brighter mid tones.
        auto point = curve->tonecurveView()->controlPoints()[2];
        // A null target view means window coordinates, which the driver's drag works in. Y grows
        // downwards, so subtracting 60 moves the point up.
        const CGPoint from = point->superview()->convertPointToView(point->center(), nullptr);
        driver.drag(from, CGPointMake(from.x, from.y - 60));
    } else if (tool == "Text") {
        auto text = std::dynamic_pointer_cast<QVTextTool>(editor->currentTool());
        auto tile = text ? text->menuItem(QVTextTool::kNewTag) : nullptr;
        if (!tile || !driver.tapView(*tile))
            return false;
        // Lets the tap's effects land before the typing starts.
        settle();
        if (!driver.type(kText))
            return false;
    } else if (tool == "Draw") {
        auto draw = std::dynamic_pointer_cast<QVDrawTool>(editor->currentTool());
        auto area = draw && draw->drawingView() ? driver.visibleRect(*draw->drawingView()) : std::nullopt;
        if (!area)
            return false;
        const CGRect a = *area;
        // A diagonal stroke kept inside the visible part of the view. For an area of 300 by 400 at
        // (10, 100) it runs from (40, 220) to (280, 380).
        driver.drag(CGPointMake(a.origin.x + 0.1 * a.size.width, a.origin.y + 0.3 * a.size.height),
            CGPointMake(a.origin.x + 0.9 * a.size.width, a.origin.y + 0.7 * a.size.height));
    }
    // A title without a branch above, such as Blur & Focus, arrives here with the tool just as it
    // opened.
    settle();
    screenshot("bench-" + tool);
    return true;
}

namespace {

// The process's resident bytes now.
long residentBytes()
{
    long size = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // The second field counts resident pages, so it is multiplied by the page size: 25600
        // pages of 4096 bytes are 100 MiB. An unreadable file gives 0.
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

bool EditorSession::runWholeSession()
{
    // With QV_SESSION_STEPS set, each step's own peak goes to stderr. The kernel keeps one peak for the whole
    // process, so a sampler follows the resident size; a peak shorter than its period may be missed.
    std::atomic<long> stepPeak { residentBytes() };
    // Declared after stepPeak so that it is destroyed first: its destructor asks the thread to
    // stop and joins it while the value it writes still exists.
    std::jthread sampler;
    if (std::getenv("QV_SESSION_STEPS")) {
        sampler = std::jthread([&stepPeak](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                const long now = residentBytes();
                long peak = stepPeak.load();
                // A failed exchange reloads peak, so the loop ends once the sample is stored or a
                // higher value is already there.
                while (now > peak && !stepPeak.compare_exchange_weak(peak, now)) { }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    const auto step = [&](const std::string& name) {
        // The thread runs only when the variable is set, so this doubles as the test for it. The
        // exchange reads the peak and restarts it from the present size, which makes each figure
        // belong to one step.
        if (sampler.joinable())
            std::fprintf(stderr, "step %s peak_rss %.1f MiB\n", name.c_str(),
                double(stepPeak.exchange(residentBytes())) / double(1 << 20));
    };

    auto& s = shared();
    s.ensureFreshEditor(Photo::TwelveMP);
    step("open");
    // Once a step fails, the && chain skips the remaining taps, but the loop and the step reports
    // still run through to shutdown().
    bool ok = s.openTool("Filter") && s.tapAndSettle("Instant") && s.tapAndSettle("OK");
    step("Filter OK");
    for (const char* tool : { "Blur & Focus", "ToneCurve", "Draw", "Rotate" }) {
        s.settle();
        ok = ok && s.openAndChange(tool);
        step(tool);
        ok = ok && s.tapAndSettle("OK");
        step(std::string(tool) + " OK");
    }
    s.settle();
    // Taken just before Done, so a different newest id afterwards shows that a photo was saved.
    const int64_t before = s.newestAssetId();
    ok = ok && s.tapAndSettle("Done") && s.newestAssetId() != before;
    step("Done");
    // Destroys the session that s refers to; nothing below may use s.
    shutdown();
    step("closed");
    return ok;
}

} // namespace qv::bench
