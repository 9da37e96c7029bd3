/*
 * Runs the editor screen: it shows the working image in a zoomable scroll view, offers the tools
 * as a row of tiles, and hosts one tool at a time. A tapped tile leads through
 * setupToolWithToolInfo() to setCurrentTool(), which starts the tool, slides the menu away and
 * puts OK and Back on the bar. OK runs the tool and adopts its image as the new working image,
 * while Back restores the old one. Generation numbers tell results of the current tool from stale
 * ones. The layout methods run at load and again after each rotation, so they build what is
 * missing and refresh the rest.
 */
#include "editor/framework/QVImageEditorViewController.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVPreferences.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/UIColor+Quillora8.h"
#include "editor/framework/UIDevice+SystemVersion.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/framework/UIView+QVImageToolInfo.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/text/CTFontManager.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIScrollView.h"

#include <algorithm>

namespace qv {

// Answers the scroll view's and the own bar's delegate questions on the editor's behalf; holds it weakly.
class QVImageEditorViewControllerHelpers : public NSObject,
                                           public UIScrollViewDelegate,
                                           public UINavigationBarDelegate {
public:
    explicit QVImageEditorViewControllerHelpers(std::weak_ptr<QVImageEditorViewController> editor)
        : m_editor(std::move(editor))
    {
    }

    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView& scrollView) override
    {
        auto editor = m_editor.lock();
        return editor ? editor->viewForZoomingInScrollView(scrollView) : nullptr;
    }
    void scrollViewDidZoom(UIScrollView& scrollView) override
    {
        if (auto editor = m_editor.lock())
            editor->scrollViewDidZoom(scrollView);
    }
    // The own bar's background reaches under the status bar.
    UIBarPosition positionForBar(UIView&) override { return UIBarPosition::TopAttached; }

private:
    // Weak because the editor owns this helper through m_helpers; a strong pointer back would keep
    // both alive for ever.
    std::weak_ptr<QVImageEditorViewController> m_editor;
};

} // namespace qv

namespace {

constexpr const char* kFontsFolder = "QuilFonts";

void showAlert(const std::string& title, const std::string& message, const std::string& button)
{
    auto alert = UIAlertView::initWithTitle(title, message, {}, button);
    alert->show();
}

// The status bar's frame can come with its sides swapped in landscape, so the shorter side is the
// thickness: 20 by 480 and 320 by 20 both give 20.
CGFloat statusBarThickness()
{
    CGRect frame = UIApplication::sharedApplication()->statusBarFrame();
    return std::min(frame.size.width, frame.size.height);
}

} // namespace

QVImageEditorViewController::QVImageEditorViewController()
{
    // Building the tree asks every tool class its questions, once per editor.
    m_toolInfo = QVImageToolInfo::toolInfoForToolClass(getClass());
}

QVImageEditorViewController::~QVImageEditorViewController()
{
    // The bar may sit in a navigation controller's view, which outlives the editor.
    if (m_navigationBar)
        m_navigationBar->removeFromSuperview();
}

std::shared_ptr<QVImageEditorViewController> QVImageEditorViewController::create()
{
    return std::make_shared<QVImageEditorViewController>();
}

std::shared_ptr<QVImageEditorViewController> QVImageEditorViewController::createWithImage(
    const std::shared_ptr<UIImage>& image, std::weak_ptr<QVImageEditorDelegate> delegate)
{
    auto editor = create();
    editor->m_workingImage = deepCopyQuillora(image);
    editor->setDelegate(std::move(delegate));
    return editor;
}

std::shared_ptr<QVImageEditorViewController> QVImageEditorViewController::createWithDelegate(
    std::weak_ptr<QVImageEditorDelegate> delegate)
{
    auto editor = create();
    editor->setDelegate(std::move(delegate));
    return editor;
}

// The title is also stored in the root of the tool tree because viewDidLoad() reads it back from
// there; a title set before the view loads would otherwise be overwritten. The node gets a copy
// first, since the last line moves the string away.
void QVImageEditorViewController::setTitle(std::string title)
{
    if (m_toolInfo)
        m_toolInfo->setTitle(title);
    QVImageEditor::setTitle(std::move(title));
}

UIInterfaceOrientationMask QVImageEditorViewController::supportedInterfaceOrientations() const
{
    return UIInterfaceOrientationMaskAll;
}

// MARK: view lifecycle

void QVImageEditorViewController::viewDidLoad()
{
    QVImageEditor::viewDidLoad();
    setTitle(m_toolInfo ? m_toolInfo->title() : std::string());

    auto root = view();
    root->setClipsToBounds(true);
    root->setBackgroundColor(theme()->backgroundColor());
    auto navigation = navigationController();
    if (navigation) {
        navigation->view()->setBackgroundColor(theme()->backgroundColor());
        // The edge swipe would pop the editor without going through its Cancel or Done handling,
        // and it would compete with drags that begin at the screen's edge.
        if (auto pop = navigation->interactivePopGestureRecognizer())
            pop->setEnabled(false);
    }
    setAutomaticallyAdjustsScrollViewInsets(false);

    // The order matters: the image area is measured from the bottom of the bar and the height of
    // the menu, so both must exist first. The tiles come after the menu they are placed in.
    initNavigationBar();
    initMenuScrollView();
    initImageScrollView();
    setMenuView();

    if (!m_imageView) {
        m_imageView = std::make_shared<UIImageView>();
        m_scrollView->addSubview(m_imageView);
        refreshImageView();
    }
}

void QVImageEditorViewController::viewWillAppear(bool animated)
{
    QVImageEditor::viewWillAppear(animated);
    // The flag pairs each begin with one end. The device counts these calls, so a second
    // appearance without a disappearance between would leave orientation events switched on and
    // the observer added twice.
    if (!m_observingOrientation) {
        UIDevice::currentDevice()->beginGeneratingDeviceOrientationNotifications();
        NSNotificationCenter::defaultCenter()->addObserver(sharedAs<QVImageEditorViewController>(),
            &QVImageEditorViewController::orientationChanged, UIDeviceOrientationDidChangeNotification);
        m_observingOrientation = true;
    }
    registerFonts();
    refreshImageView();
}

void QVImageEditorViewController::viewWillDisappear(bool animated)
{
    QVImageEditor::viewWillDisappear(animated);
    unregisterFonts();
    if (m_observingOrientation) {
        NSNotificationCenter::defaultCenter()->removeObserver(
            std::static_pointer_cast<NSObject>(sharedAs<QVImageEditorViewController>()),
            UIDeviceOrientationDidChangeNotification);
        UIDevice::currentDevice()->endGeneratingDeviceOrientationNotifications();
        m_observingOrientation = false;
    }
}

void QVImageEditorViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation)
{
    orientationChanged(nullptr);
}

void QVImageEditorViewController::orientationChanged(const std::shared_ptr<NSNotification>&)
{
    // A notification can arrive before the view is loaded, and asking for view() would then load
    // it as a side effect.
    if (!isViewLoaded())
        return;
    // Views that already exist follow the new size through their autoresizing masks. This pass
    // renews the bar's state and the menu's colour and lays the tiles out again; the scroll view
    // is left as it is.
    initNavigationBar();
    initMenuScrollView();
    initImageScrollView();
    setMenuView();
}

// MARK: fonts

void QVImageEditorViewController::registerFonts()
{
    // The list records what unregisterFonts() must take back, so it holds only the plain files
    // found in this pass. It is kept even when registering reports a failure, because some of the
    // files may have been registered all the same.
    m_registeredFontFiles.clear();
    auto bundle = NSBundle::bundleWithPath(kQVEditorBundlePath);
    if (!bundle)
        return;
    const std::string folder = bundle->bundlePath() + "/" + kFontsFolder;
    for (const auto& name : qv::contentsOfDirectory(folder)) {
        std::string path = folder + "/" + name;
        if (!qv::isDirectory(path))
            m_registeredFontFiles.push_back(std::move(path));
    }
    if (m_registeredFontFiles.empty())
        return;
    if (!CTFontManagerRegisterFontsForURLs(m_registeredFontFiles, CTFontManagerScope::Process))
        showFontAlert("Something goes wrong, cannot Register Fonts");
}

void QVImageEditorViewController::unregisterFonts()
{
    if (m_registeredFontFiles.empty())
        return;
    // The paths are moved out and the member is cleared, since a moved-from vector has no promised
    // content. A second call then finds an empty list and returns without asking for the same
    // files again.
    auto files = std::move(m_registeredFontFiles);
    m_registeredFontFiles.clear();
    if (!CTFontManagerUnregisterFontsForURLs(files, CTFontManagerScope::Process))
        showFontAlert("Something goes wrong, cannot Unregister Fonts");
}

void QVImageEditorViewController::showFontAlert(const std::string& message)
{
    // The alert waits for a later turn of the main queue, so it does not open inside the appear or
    // disappear callback that met the failure.
    dispatch_async(dispatch_get_main_queue(), [message] { showAlert("oVantrex", message, "OK"); });
}

// MARK: layout

void QVImageEditorViewController::initNavigationBar()
{
    Value preferences = QVPreferences::dictionary();
    auto barColor = quilloraColorWithHex(
        QVPreferences::colorText(preferences, QVPreferences::kNavigationBar).value_or(std::string()));
    auto itemColor = quilloraColorWithHex(
        QVPreferences::colorText(preferences, QVPreferences::kNaviItemsTint).value_or(std::string()));
    bool colors = QVPreferences::boolValue(preferences, QVPreferences::kEnableColors);
    auto self = sharedAs<QVImageEditorViewController>();

    // The Done item a host navigation bar would show.
    const std::string doneKey = "QVImageEditor_DoneBtnTitle";
    std::string doneTitle = QVImageEditorTheme::localizedString(doneKey, "");
    // localizedString() answers the key itself when there is no translation. The system item is
    // used then, which brings its own localised title.
    auto done = doneTitle == doneKey ? UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Done)
                                     : UIBarButtonItem::initWithTitle(doneTitle, UIBarButtonItemStyle::Done);
    done->setTarget(self, &QVImageEditorViewController::pushedFinishBtn, "pushedFinishBtn:");
    navigationItem()->setRightBarButtonItem(done);

    auto navigation = navigationController();
    if (navigation)
        navigation->setNavigationBarHidden(false, false);

    auto root = view();
    // The own bar is built once. Its colours are set in this block too, so a later pass does not
    // change them, unlike the menu's colour, which is set on each pass.
    if (!m_navigationBar) {
        auto item = UINavigationItem::initWithTitle(title());
        auto cancel = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Cancel);
        cancel->setTarget(self, &QVImageEditorViewController::pushedCloseBtn, "pushedCloseBtn:");
        auto finish = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Done);
        finish->setTarget(self, &QVImageEditorViewController::pushedFinishBtn, "pushedFinishBtn:");
        item->setLeftBarButtonItem(cancel);
        item->setRightBarButtonItem(finish);

        // Before iOS 7 the root view starts below the status bar, so the bar sits at 0. From iOS 7
        // on the view reaches under it, and a 20-point status bar puts the bar at y = 20.
        CGFloat y = iosVersionQuillora() < 7 ? 0 : statusBarThickness();
        m_navigationBar
            = std::make_shared<UINavigationBar>(CGRectMake(0, y, root->bounds().size.width, kNavigationBarHeight));
        // The bar spans the screen in either orientation.
        m_navigationBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        m_navigationBar->pushNavigationItem(item, false);
        // The bar and the scroll view share one helper, made by whichever of the two setup methods
        // runs first.
        if (!m_helpers)
            m_helpers = std::make_shared<qv::QVImageEditorViewControllerHelpers>(self);
        m_navigationBar->setDelegate(m_helpers);
        if (colors) {
            m_navigationBar->setBarTintColor(barColor);
            m_navigationBar->setTintColor(itemColor);
            TextAttributes attributes;
            attributes.foregroundColor = itemColor;
            m_navigationBar->setTitleTextAttributes(attributes);
            m_navigationBar->setOpaque(true);
        }
        (navigation ? navigation->view() : root)->addSubview(m_navigationBar);
    }

    if (navigation) {
        // The host bar carries the title and Done; the own bar waits, hidden, for a tool. While a tool runs the
        // own bar shows its item and stays as it is.
        if (!m_currentTool) {
            // The own bar takes the host bar's place exactly, so that a tool's item appears where
            // the host's title was when the two bars slide past each other.
            m_navigationBar->setFrame(navigation->navigationBar()->frame());
            m_navigationBar->setHidden(true);
            m_navigationBar->popNavigationItemAnimated(false);
        }
    } else if (!m_navigationBar->items().empty()) {
        // The editor's own item, at the bottom of the bar's stack: a running tool's item above it keeps its title.
        m_navigationBar->items().front()->setTitle(title());
    }

    if (iosVersionQuillora() < 7)
        m_navigationBar->setBarStyle(UIBarStyle::BlackTranslucent);
}

void QVImageEditorViewController::initMenuScrollView()
{
    Value preferences = QVPreferences::dictionary();
    auto menuColor = quilloraColorWithHex(
        QVPreferences::colorText(preferences, QVPreferences::kScrollViewBar).value_or(std::string()));
    bool colors = QVPreferences::boolValue(preferences, QVPreferences::kEnableColors);

    auto root = view();
    auto menu = m_menuView.lock();
    if (!menu) {
        CGSize size = root->bounds().size;
        menu = std::make_shared<UIScrollView>(CGRectMake(0, size.height - kMenuHeight, size.width, kMenuHeight));
        // The flexible top margin keeps the menu at the bottom edge when the height changes, and
        // the flexible width lets it span the view.
        menu->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        menu->setShowsHorizontalScrollIndicator(false);
        menu->setShowsVerticalScrollIndicator(false);
        root->addSubview(menu);
        // Only a weak reference is kept; the root view owns the menu. If that view goes, lock()
        // gives null and the next pass builds a new menu.
        m_menuView = menu;
    }
    // Again on every pass, so a colour changed in the settings shows at the next one.
    if (colors) {
        menu->setBackgroundColor(menuColor);
        menu->setOpaque(true);
    }
}

void QVImageEditorViewController::initImageScrollView()
{
    // Later passes leave the scroll view alone, so a rotation does not throw away the image view
    // inside it or the current zoom.
    if (m_scrollView)
        return;
    auto root = view();
    auto self = sharedAs<QVImageEditorViewController>();
    if (!m_helpers)
        m_helpers = std::make_shared<qv::QVImageEditorViewControllerHelpers>(self);

    CGRect bounds = root->bounds();
    auto scrollView = std::make_shared<UIScrollView>(bounds);
    scrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(m_helpers));
    // Content outside the frame stays visible, so a zoomed image runs on behind the bar and the
    // menu. The root view does the clipping at the screen's edge.
    scrollView->setClipsToBounds(false);

    CGFloat top = 0;
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        // Under a translucent host bar the root view begins at the top of the screen, so the image
        // area must start below the bar: a bar at y = 20 with height 44 gives 64. Before iOS 7 the
        // view starts under the status bar, and taking off its 20 points leaves 44. An opaque bar
        // already pushes the view down, hence 0.
        top = bar && bar->isTranslucent() ? CGRectGetMaxY(bar->frame()) : 0;
        if (iosVersionQuillora() < 7)
            top -= statusBarThickness();
    } else if (m_navigationBar) {
        top = CGRectGetMaxY(m_navigationBar->frame());
    }
    auto menu = m_menuView.lock();
    CGFloat menuHeight = menu ? menu->frame().size.height : kMenuHeight;
    CGRect frame = bounds;
    frame.origin.y = top;
    // What remains between the bar and the menu: a root 568 points high with top 64 and a menu of
    // 80 leaves 424.
    frame.size.height = bounds.size.height - top - menuHeight;
    scrollView->setFrame(frame);
    // Index 0 puts the scroll view behind the menu and the bar. As its content is not clipped, it
    // would otherwise be drawn over them.
    root->insertSubviewAtIndex(scrollView, 0);
    m_scrollView = scrollView;
}

void QVImageEditorViewController::setMenuView()
{
    auto menu = m_menuView.lock();
    if (!menu || !m_toolInfo)
        return;
    // Each pass starts from an empty row.
    for (auto& weak : m_menuItems) {
        if (auto item = weak.lock())
            item->removeFromSuperview();
    }
    m_menuItems.clear();

    auto self = sharedAs<QVImageEditorViewController>();
    const CGFloat height = menu->frame().size.height;
    CGFloat x = 0;
    for (const auto& node : m_toolInfo->sortedSubtools()) {
        // The position advances only after a tile is added, so a tool that is switched off leaves
        // no gap in the row.
        if (!node || !node->available())
            continue;
        auto item = QVImageEditorTheme::menuItemWithFrame(
            CGRectMake(x, 0, kMenuItemWidth, height), self, &QVImageEditorViewController::tappedMenuView, node);
        menu->addSubview(item);
        m_menuItems.push_back(item);
        x += kMenuItemWidth;
    }
    // Always a little wider than the menu, so it scrolls even when the tiles fit.
    menu->setContentSize(CGSizeMake(std::max(x, menu->frame().size.width + 1), 0));
}

// MARK: image frame and zoom

void QVImageEditorViewController::resetImageViewFrame()
{
    if (!m_imageView || !m_scrollView)
        return;
    CGSize size = m_imageView->image() ? m_imageView->image()->size() : m_imageView->frame().size;
    // Written as a negated "greater than zero" so that a NaN side is turned away along with zero
    // and negative ones; the division below needs real sizes.
    if (!(size.width > 0 && size.height > 0))
        return;
    CGSize area = m_scrollView->frame().size;
    // Fits the whole image into the area, then applies the current zoom. An image of 2000 by 1000
    // in an area of 320 by 400 has ratio min(0.16, 0.4) = 0.16 and becomes 320 by 160, centred at
    // y = 120. At zoom 2 it is 640 by 320: x would be -160 and is held at 0, so the left edge
    // stays reachable, and y is 40.
    CGFloat ratio = std::min(area.width / size.width, area.height / size.height);
    CGFloat zoom = m_scrollView->zoomScale();
    CGFloat width = size.width * ratio * zoom;
    CGFloat height = size.height * ratio * zoom;
    m_imageView->setFrame(CGRectMake(std::max<CGFloat>(0, (area.width - width) / 2),
        std::max<CGFloat>(0, (area.height - height) / 2), width, height));
}

void QVImageEditorViewController::resetZoomScaleWithAnimated(bool animated)
{
    if (!m_imageView || !m_scrollView)
        return;
    CGSize area = m_scrollView->frame().size;
    CGSize frame = m_imageView->frame().size;
    CGSize image = m_imageView->image() ? m_imageView->image()->size() : CGSizeZero;
    // A side without size gives no zoom room instead of an infinite ratio (an editor opened without an image).
    auto ratio = [](CGFloat numerator, CGFloat denominator) {
        return denominator > 0 && numerator > 0 ? numerator / denominator : 0;
    };
    // The upper limit lets the person fill the area or see the image at one image point per screen
    // point, whichever is larger. With a frame of 320 by 160, an area of 320 by 400 and an image
    // of 2000 by 1000, rw is max(1, 6.25) and rh is max(2.5, 2.5), so the limit is 6.25. The frame
    // must already be fitted by resetImageViewFrame().
    CGFloat rw = std::max(ratio(area.width, frame.width), ratio(image.width, area.width));
    CGFloat rh = std::max(ratio(area.height, frame.height), ratio(image.height, area.height));
    m_scrollView->setContentSize(frame);
    m_scrollView->setMinimumZoomScale(1);
    m_scrollView->setMaximumZoomScale(std::max({ rw, rh, CGFloat(1) }));
    m_scrollView->setZoomScale(m_scrollView->minimumZoomScale(), animated);
}

void QVImageEditorViewController::fixZoomScaleWithAnimated(bool animated)
{
    if (!m_scrollView)
        return;
    // Both limits get the same value, which takes the pinch zoom away. The old minimum is read
    // first because it feeds both. A second call multiplies the raised minimum again, so
    // resetZoomScaleWithAnimated(), which sets it back to 1, belongs between two calls.
    CGFloat minimum = m_scrollView->minimumZoomScale();
    m_scrollView->setMaximumZoomScale(kFixedZoomFactor * minimum);
    m_scrollView->setMinimumZoomScale(kFixedZoomFactor * minimum);
    m_scrollView->setZoomScale(m_scrollView->minimumZoomScale(), animated);
}

void QVImageEditorViewController::refreshImageView()
{
    if (!m_imageView)
        return;
    // Each step uses the one before: the fit reads the new image's size, and the zoom limits read
    // the fitted frame.
    m_imageView->setImage(m_workingImage);
    resetImageViewFrame();
    resetZoomScaleWithAnimated(false);
}

std::shared_ptr<UIView> QVImageEditorViewController::viewForZoomingInScrollView(UIScrollView&) { return m_imageView; }

void QVImageEditorViewController::scrollViewDidZoom(UIScrollView& scrollView)
{
    if (!m_imageView)
        return;
    UIEdgeInsets insets = scrollView.contentInset();
    CGSize area = scrollView.frame().size;
    CGFloat freeWidth = area.width - insets.left - insets.right;
    CGFloat freeHeight = area.height - insets.top - insets.bottom;
    CGRect frame = m_imageView->frame();
    // Keeps an image smaller than the area centred while zooming. In an area of 320 by 400 without
    // insets, an image zoomed to 480 by 240 gets x = max(0, -80) = 0 and y = 80.
    frame.origin.x = std::max<CGFloat>(0, (freeWidth - frame.size.width) / 2);
    frame.origin.y = std::max<CGFloat>(0, (freeHeight - frame.size.height) / 2);
    m_imageView->setFrame(frame);
}

// MARK: render generations

uint64_t QVImageEditorViewController::beginGeneration(const QVImageToolBase& tool)
{
    // Only the running tool gets a number. 0 means "none", and isCurrent() refuses it, so a tool
    // that has already ended cannot make its work count again.
    if (m_currentTool.get() != &tool)
        return 0;
    // The counter only goes up and is shared by all tools of this editor, so a late result of an
    // earlier tool cannot match a newer number.
    uint64_t generation = ++m_generationCounter;
    m_generation.store(generation);
    return generation;
}

bool QVImageEditorViewController::isCurrent(const QVImageToolBase& tool, uint64_t generation) const
{
    // Work started under generation 5 stops being current as soon as 6 is handed out, even for the
    // same tool. Comparing the tool as well turns away one that has been replaced.
    return generation != 0 && m_currentTool.get() == &tool && m_generation.load() == generation;
}

// MARK: tool switching

void QVImageEditorViewController::tappedMenuView(UIGestureRecognizer& recognizer)
{
    auto tile = recognizer.view();
    if (!tile)
        return;
    tile->setAlpha(0.2);
    UIView::animateWithDuration(0.3, [tile] { tile->setAlpha(1.0); });
    // The leading :: picks the free function that reads a view's tool info; the editor's own
    // toolInfo() member would hide it.
    setupToolWithToolInfo(::toolInfo(*tile));
}

void QVImageEditorViewController::setupToolWithToolInfo(const std::shared_ptr<QVImageToolInfo>& info)
{
    // One tool at a time: a tap that arrives while the menu is still sliding away is ignored.
    if (m_currentTool || !info)
        return;
    Class toolClass = NSClassFromString(info->toolName());
    if (!toolClass)
        return;
    // The class is looked up by name, so it may be absent or be no tool at all. Either case ends
    // quietly with the menu still in place.
    auto tool = qv_cast<QVImageToolBase>(toolClass->createInstance());
    if (!tool)
        return;
    // The editor and the info must be set before setCurrentTool(), which calls the tool's setup()
    // at once and reads its title for the bar.
    tool->initWithImageEditor(sharedAs<QVImageEditorViewController>(), info);
    setCurrentTool(std::move(tool));
}

void QVImageEditorViewController::setCurrentTool(std::shared_ptr<QVImageToolBase> tool)
{
    // This also covers null while no tool runs, so a repeated end does not pop another item off
    // the bar.
    if (tool == m_currentTool)
        return;
    // The old tool lives until its cleanup has run, even though the editor lets go of it first.
    auto previous = std::move(m_currentTool);
    m_currentTool = nullptr;
    // Set to 0 before cleanup() so that nothing the old tool still has under way counts as current
    // while it is being taken down.
    m_generation.store(0);
    if (previous)
        previous->cleanup();
    // The tool is made current and given its number before setup(), so a render that setup()
    // starts already passes beginGeneration() and isCurrent().
    m_currentTool = tool;
    if (tool) {
        uint64_t generation = ++m_generationCounter;
        m_generation.store(generation);
        tool->setGeneration(generation);
        tool->setup();
    }
    swapToolBarWithEditting(m_currentTool != nullptr);
    // An OK whose result was dropped because its tool ended must not leave the editor deaf to touches.
    if (isViewLoaded())
        view()->setUserInteractionEnabled(true);
}

void QVImageEditorViewController::swapToolBarWithEditting(bool editting)
{
    swapMenuViewWithEditting(editting);
    swapNavigationBarWithEditting(editting);
    if (!m_navigationBar)
        return;
    // Inside a navigation controller the whole own bar slides in or out, so its item changes
    // without a second animation. Alone, the bar stays put and the item change is what moves.
    const bool animated = navigationController() == nullptr;
    if (m_currentTool) {
        auto self = sharedAs<QVImageEditorViewController>();
        auto info = m_currentTool->toolInfo();
        auto item = UINavigationItem::initWithTitle(info ? info->title() : std::string());
        auto ok = UIBarButtonItem::initWithTitle(
            QVImageEditorTheme::localizedString("QVImageEditor_OKBtnTitle", "OK"), UIBarButtonItemStyle::Done);
        ok->setTarget(self, &QVImageEditorViewController::pushedDoneBtn, "pushedDoneBtn:");
        auto back = UIBarButtonItem::initWithTitle(
            QVImageEditorTheme::localizedString("QVImageEditor_BackBtnTitle", "Back"), UIBarButtonItemStyle::Plain);
        back->setTarget(self, &QVImageEditorViewController::pushedCancelBtn, "pushedCancelBtn:");
        item->setRightBarButtonItem(ok);
        item->setLeftBarButtonItem(back);
        m_navigationBar->pushNavigationItem(item, animated);
    } else {
        m_navigationBar->popNavigationItemAnimated(animated);
    }
}

void QVImageEditorViewController::swapMenuViewWithEditting(bool editting)
{
    auto menu = m_menuView.lock();
    if (!menu || !isViewLoaded())
        return;
    // The way from the menu's top to the bottom of the view: a view of 568 with the menu at 488
    // gives 80, just enough to push it out. On the way back the value is not used, as the
    // transform returns to identity.
    CGFloat distance = view()->frame().size.height - menu->frame().origin.y;
    UIView::animateWithDuration(0.3, [menu, editting, distance] {
        menu->setTransform(editting ? CGAffineTransformMakeTranslation(0, distance) : CGAffineTransformIdentity);
    });
}

void QVImageEditorViewController::swapNavigationBarWithEditting(bool editting)
{
    auto navigation = navigationController();
    if (!navigation || !m_navigationBar)
        return;
    auto hostBar = navigation->navigationBar();
    auto ownBar = m_navigationBar;
    const CGFloat ownHeight = ownBar->frame().size.height;
    if (editting) {
        ownBar->setHidden(false);
        // Set outside the animation, this is the starting position: the own bar waits one bar
        // height above its place and slides down while the host bar leaves.
        ownBar->setTransform(CGAffineTransformMakeTranslation(0, -ownHeight));
        UIView::animateWithDuration(0.3, [hostBar, ownBar] {
            if (hostBar)
                hostBar->setTransform(CGAffineTransformMakeTranslation(0, -(20 + hostBar->frame().size.height)));
            ownBar->setTransform(CGAffineTransformIdentity);
        });
    } else {
        UIView::animateWithDuration(
            0.3,
            [hostBar, ownBar, ownHeight] {
                if (hostBar)
                    hostBar->setTransform(CGAffineTransformIdentity);
                ownBar->setTransform(CGAffineTransformMakeTranslation(0, -ownHeight));
            },
            [ownBar](bool) {
                // Hiding waits for the end of the slide, or the bar would vanish at once. The
                // transform is cleared after that, unseen, because initNavigationBar() sets the
                // bar's frame, and a frame is only meaningful under the identity transform.
                ownBar->setHidden(true);
                ownBar->setTransform(CGAffineTransformIdentity);
            });
    }
}

// MARK: OK, Back, Done, Cancel

void QVImageEditorViewController::pushedDoneBtn(UIBarButtonItem*)
{
    // Kept for the whole call: the completion block may end the tool from inside its own execute.
    auto tool = m_currentTool;
    if (!tool)
        return;
    auto root = view();
    // Touches are off until the tool answers, so OK or Back cannot be pressed during the render.
    // The completion turns them on again, and so does setCurrentTool() when the tool ends another
    // way.
    root->setUserInteractionEnabled(false);
    // Previews still in flight are stale from here on: only what execute hands back is adopted.
    tool->setGeneration(beginGeneration(*tool));

    // Both are held weakly, so a render still running does not keep a closed editor or an ended
    // tool alive.
    std::weak_ptr<QVImageEditorViewController> weakSelf = sharedAs<QVImageEditorViewController>();
    std::weak_ptr<QVImageToolBase> weakTool = tool;
    // The block is copied as it is passed along, and a plain captured flag would be copied with
    // it. The shared one is seen by all copies.
    auto answered = std::make_shared<bool>(false);
    auto complete
        = [weakSelf, weakTool, answered](std::shared_ptr<UIImage> image, std::shared_ptr<NSError> error, Value) {
              // One answer per OK; a late or repeated call is not the tool's final result.
              if (*answered)
                  return;
              *answered = true;
              auto self = weakSelf.lock();
              if (!self)
                  return;
              auto tool = weakTool.lock();
              const bool current = tool && tool == self->m_currentTool;
              // An error wins over an image and leaves the tool open for another try. An answer
              // with neither also leaves it open, without an alert.
              if (current && error) {
                  showAlert("Error", error->localizedDescription(), "OK");
              } else if (current && image) {
                  // The result is stored and shown before the tool ends, so its cleanup() already
                  // meets the new image. Ending the tool last brings the menu and the bar back.
                  self->m_workingImage = std::move(image);
                  if (self->m_imageView)
                      self->m_imageView->setImage(self->m_workingImage);
                  self->resetImageViewFrame();
                  self->setCurrentTool(nullptr);
              }
              if (self->isViewLoaded())
                  self->view()->setUserInteractionEnabled(true);
          };
    tool->executeWithCompletionBlock(
        [complete](std::shared_ptr<UIImage> image, std::shared_ptr<NSError> error, Value info) {
            // The block updates views: a tool that answers from a worker thread is brought back to the main one.
            if (qv::isMainThread()) {
                // On the main thread the answer is handled at once, possibly before
                // executeWithCompletionBlock() has returned. The tool may then already have been
                // cleaned up, though the local pointer above keeps it alive.
                complete(std::move(image), std::move(error), std::move(info));
                return;
            }
            dispatch_async(dispatch_get_main_queue(), [complete, image, error, info] { complete(image, error, info); });
        });
}

void QVImageEditorViewController::pushedCancelBtn(UIBarButtonItem*)
{
    // A tool may have put a preview into the image view, so the untouched working image goes back
    // and is fitted again before the tool is taken down.
    if (m_imageView)
        m_imageView->setImage(m_workingImage);
    resetImageViewFrame();
    setCurrentTool(nullptr);
}

void QVImageEditorViewController::pushedCloseBtn(UIBarButtonItem*)
{
    auto delegate = this->delegate();
    // A delegate that has gone or does not answer leaves the closing to the editor; otherwise it
    // must dismiss the editor itself.
    if (delegate && delegate->answersDidCancel()) {
        delegate->imageEditorDidCancel(sharedAs<QVImageEditor>());
        return;
    }
    dismissViewControllerAnimated(true);
}

void QVImageEditorViewController::pushedFinishBtn(UIBarButtonItem* sender)
{
    auto delegate = this->delegate();
    if (delegate && delegate->answersDidFinishEditting()) {
        std::shared_ptr<UIBarButtonItem> item;
        // sharedAs() needs a sender that a shared pointer owns. For one that is not, or for no
        // sender, the delegate gets a null item.
        if (sender && !sender->weak_from_this().expired())
            item = sender->sharedAs<UIBarButtonItem>();
        // The image handed over is null when the editor was opened without one.
        delegate->imageEditorDidFinishEdittingWithImage(sharedAs<QVImageEditor>(), m_workingImage, item);
        return;
    }
    dismissViewControllerAnimated(true);
}

// MARK: class side

std::string QVImageEditorViewControllerClass::defaultTitle() const
{
    // "Edit" appears only when neither the host app nor the editor's bundle has a text for the
    // key.
    return QVImageEditorTheme::localizedString("QVImageEditor_DefaultTitle", "Edit");
}

std::vector<std::shared_ptr<QVImageToolInfo>> QVImageEditorViewControllerClass::subtools() const
{
    return QVImageToolInfo::toolsWithToolClass(QVImageToolBase::staticClass());
}
