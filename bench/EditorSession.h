#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/services/PhotoLibrary.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class PUPhotoBrowserController;
class QVImageEditorViewController;
class UIImage;
class UINavigationController;

namespace qv {
class Device;
class DeviceDriver;
} // namespace qv

namespace qv::bench {

// The Photos app with the editor library on the simulated phone, in this process, as a person uses it: a
// temporary device root installed as the quillora command installs one (preferences with every tool on), a photo
// library holding synthetic camera photos besides the demo ones, the host's own photo browser in a navigation
// controller, and the library started the way its loader starts it. The phone runs on the manual clock: animations take
// no wall time, the work they trigger does. Main thread only; one per process.
class EditorSession {
public:
    // Camera photos of 1, 12 and 48 megapixels (4:3, stored upright).
    enum class Photo { OneMP, TwelveMP, FortyEightMP };
    static CGSize pixelSize(Photo photo);
    static const char* label(Photo photo);

    static EditorSession& shared();
    // Closes the editor and removes the temporary device root. Call once before the process ends.
    static void shutdown();

    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // The photo's JPEG file, as the camera stored it (quality 92, 4:2:0), made once per build tree by the maker
    // (the program that compares with a peer has one); empty when it is missing and there is no maker.
    static std::string cameraFile(Photo photo);
    using CameraPhotoMaker = std::function<std::vector<uint8_t>(int width, int height)>;
    static void setCameraPhotoMaker(CameraPhotoMaker maker);

    // What the tools are asked to do: the turn of Rotate, the text of Text.
    static constexpr double kRotateDegrees = 10;
    static constexpr const char* kText = "Quillora";
    // A whole session on the 12-megapixel photo: open; Filter "Instant", OK; Blur & Focus, ToneCurve, Draw and
    // Rotate, each changed and OK; Done. True when every step landed and the photo was saved.
    static bool runWholeSession();

    // The browser shows `photo` (added to the library on first use) and the editor is closed.
    void showInBrowser(Photo photo);
    // From the browser: the edit button's tap up to the editor's first frame on screen (the presentation settled).
    void openEditor();
    // The editor is open on `photo` as it came from the library, with no tool running and nothing edited.
    void ensureFreshEditor(Photo photo);
    void closeEditor();

    // Taps a tile of the editor's menu (scrolling the menu first when the tile is off the screen) and lets the tool
    // come up with its previews.
    bool openTool(const std::string& title);
    // Opens the tool and makes the change a person would before OK. False when the tool did not come up.
    bool openAndChange(const std::string& tool);
    // Taps the text and runs until the loop and the workers are idle: whatever the tap started has landed.
    bool tapAndSettle(const std::string& text);
    // Lets animations end (untimed on the manual clock) and everything they started land.
    void settle(double seconds = 1.0);
    // One frame of the whole screen, as the display shows it.
    void renderFrame();
    // Kept when QV_SCREENSHOT_DIR names a folder, for a person to look at.
    void screenshot(const std::string& name);
    // The id of the library's newest photo.
    int64_t newestAssetId();
    // After Done: the editor has gone; the share sheet it offered goes too.
    void dismissShareSheet();

    std::shared_ptr<QVImageEditorViewController> editor() const;
    qv::Device& device() { return *m_device; }
    qv::DeviceDriver& driver() { return *m_driver; }
    // The image view's size on the screen in pixels, once the editor has opened.
    CGSize photoOnScreenPixels() const;

private:
    EditorSession();
    void addPhoto(Photo photo);

    std::string m_root;
    std::map<Photo, qv::PhotoAsset> m_assets;
    std::unique_ptr<qv::Device> m_device;
    std::unique_ptr<qv::DeviceDriver> m_driver;
    std::shared_ptr<UINavigationController> m_navigation;
    std::shared_ptr<PUPhotoBrowserController> m_browser;
    Photo m_shown { Photo::TwelveMP };
    // The editor's working image as it opened: anything else means an edit was adopted. Weak: the session must not
    // keep a full-size picture the editor has let go of.
    std::weak_ptr<UIImage> m_opened;
};

} // namespace qv::bench
