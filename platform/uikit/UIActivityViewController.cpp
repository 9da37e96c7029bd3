/*
 * Offers a set of activities for some items as tiles in a bottom panel, runs the chosen one and
 * reports the result to a completion handler. Each appearance collects the activities and rebuilds
 * the tiles; a tap leads to chooseActivity(), the activity's finish handler to activityFinished(),
 * and both that path and cancel() end in report(). From the choice or the cancel until report(),
 * the sheet holds a reference to itself, because dismissal can drop the others. The provider of
 * system activities is shared between sheets and guarded by a mutex.
 */
#include "platform/uikit/UIActivityViewController.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/runtime/ObjCMessage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/NSStringObject.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICopyToPasteboardActivity.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDocumentInteractionController.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIPopoverPresentationController.h"

#include <algorithm>
#include <mutex>

namespace {

// The mutex sits beside the value it guards. The accessors below return plain references, so
// callers take the lock before they touch the provider.
struct ProviderSlot {
    std::mutex mutex;
    UIActivityViewController::SystemActivitiesProvider value;
};

ProviderSlot& providerSlot()
{
    return qv::PlatformContext::shared().service<ProviderSlot>(qv::PlatformService::ActivityProviders);
}

std::mutex& providerMutex() { return providerSlot().mutex; }

UIActivityViewController::SystemActivitiesProvider& provider() { return providerSlot().value; }

} // namespace

// Creates the sheet through the runtime class, so qvRegisterUIKitShareClasses() has to have run;
// otherwise the lookup finds no class and the result is null.
std::shared_ptr<UIActivityViewController> UIActivityViewController::create(
    UIActivityItems items, UIApplicationActivities applicationActivities)
{
    Class cls = objc_getClass("UIActivityViewController");
    if (!cls)
        return nullptr;
    auto object = cls->createInstance();
    // The template arguments have to match the signature of initWithActivityItems, which is
    // registered under this selector.
    auto result = qv::msgSend<std::shared_ptr<NSObject>, UIActivityItems, UIApplicationActivities>(
        object, kInitSelector, std::move(items), std::move(applicationActivities));
    return result ? qv_cast<UIActivityViewController>(*result) : nullptr;
}

std::shared_ptr<NSObject> UIActivityViewController::initWithActivityItems(
    UIActivityItems items, UIApplicationActivities activities)
{
    m_items = std::move(items);
    // Null entries go here because availableActivities() calls the application's activities
    // without checking them.
    if (activities)
        std::erase(*activities, nullptr);
    m_applicationActivities = std::move(activities);
    if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad)
        setModalPresentationStyle(UIModalPresentationStyle::Popover);
    else
        setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
    return shared_from_this();
}

void UIActivityViewController::setSystemActivitiesProvider(SystemActivitiesProvider value)
{
    std::lock_guard lock(providerMutex());
    provider() = std::move(value);
}

// Application activities come first, then the system ones, each in the order given and filtered by
// whether it accepts the items.
UIActivityList UIActivityViewController::availableActivities() const
{
    UIActivityList list;
    if (m_applicationActivities) {
        for (const auto& activity : *m_applicationActivities) {
            if (activity->canPerformWithActivityItems(m_items))
                list.push_back(activity);
        }
    }
    SystemActivitiesProvider system;
    {
        // The provider is copied under the lock and called after it is released, so a provider
        // that calls setSystemActivitiesProvider() does not deadlock.
        std::lock_guard lock(providerMutex());
        system = provider();
    }
    if (system) {
        for (auto& activity : system(m_items)) {
            if (activity && activity->canPerformWithActivityItems(m_items))
                list.push_back(std::move(activity));
        }
    }
    return list;
}

// Created on the first request and kept, so what a caller sets on it is still there at the next
// call.
std::shared_ptr<UIPopoverPresentationController> UIActivityViewController::popoverPresentationController()
{
    if (!m_popover)
        m_popover = std::make_shared<UIPopoverPresentationController>();
    return m_popover;
}

void UIActivityViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // Keeps the offered activities alive for the tiles, which hold weak references to them.
    m_offered = availableActivities();
    buildTiles();
}

void UIActivityViewController::buildTiles()
{
    auto root = view();
    if (!root)
        return;
    // The view can appear more than once, and each time brings a new panel.
    if (m_panel)
        m_panel->removeFromSuperview();
    // Both conditions count, since the presentation style may have been changed after
    // initialisation. Outside a pad popover the root view dims what lies behind it.
    const bool pad = modalPresentationStyle() == UIModalPresentationStyle::Popover
        && UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
    root->setBackgroundColor(pad ? UIColor::whiteColor() : UIColor::colorWithWhite(0, 0.4));

    const CGRect bounds = root->bounds();
    const CGFloat margin = 8;
    const CGFloat width = bounds.size.width - 2 * margin;
    // At least one tile per row, even in very narrow bounds, which also avoids a division by zero
    // below.
    const long perRow = std::max<long>(1, static_cast<long>(width / kTileWidth));
    const long count = static_cast<long>(m_offered.size());
    // Rounds up: seven activities at three per row give (7 + 2) / 3 = 3 rows. With no activities
    // the panel still keeps the height of one row.
    const long rows = std::max<long>(1, (count + perRow - 1) / perRow);
    const CGFloat tilesHeight = rows * kTileHeight + 16;
    const CGFloat panelHeight = tilesHeight + margin + kButtonHeight + margin;

    m_panel = std::make_shared<UIView>();
    m_panel->setFrame(CGRectMake(0, bounds.size.height - panelHeight, bounds.size.width, panelHeight));
    // The flexible top margin keeps the panel at the bottom edge when the root view changes
    // height.
    m_panel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    root->addSubview(m_panel);

    auto tiles = std::make_shared<UIView>();
    tiles->setFrame(CGRectMake(margin, 0, width, tilesHeight));
    tiles->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    tiles->layer()->setCornerRadius(12);
    m_panel->addSubview(tiles);

    std::weak_ptr<UIActivityViewController> weak = sharedAs<UIActivityViewController>();
    for (long i = 0; i < count; ++i) {
        auto activity = m_offered[static_cast<size_t>(i)];
        auto tile = UIButton::buttonWithType(UIButtonType::Custom);
        // Fills row by row: at three per row, tile 4 lands in the second column of the second row.
        // The offset of 8 is half of the 16 added to tilesHeight, which leaves the other half
        // below the last row.
        tile->setFrame(CGRectMake((i % perRow) * kTileWidth, 8 + (i / perRow) * kTileHeight, kTileWidth, kTileHeight));
        auto icon = std::make_shared<UIImageView>(activity->activityImage());
        icon->setFrame(CGRectMake((kTileWidth - 56) / 2, 6, 56, 56));
        icon->setContentMode(UIViewContentMode::ScaleAspectFit);
        icon->setBackgroundColor(UIColor::whiteColor());
        icon->layer()->setCornerRadius(12);
        // With interaction off, a touch on the icon reaches the tile button around it; the label
        // below does the same.
        icon->setUserInteractionEnabled(false);
        tile->addSubview(icon);
        auto label = std::make_shared<UILabel>();
        label->setFrame(CGRectMake(2, 64, kTileWidth - 4, 30));
        label->setText(activity->activityTitle());
        label->setFont(UIFont::systemFontOfSize(11));
        label->setTextAlignment(NSTextAlignment::Center);
        label->setNumberOfLines(2);
        label->setUserInteractionEnabled(false);
        tile->addSubview(label);
        // The sheet owns the tiles through its panel, so strong captures would form a cycle.
        std::weak_ptr<UIActivity> weakActivity = activity;
        tile->addAction(
            [weak, weakActivity](UIControl&, UIEvent*) {
                auto sheet = weak.lock();
                auto chosen = weakActivity.lock();
                if (sheet && chosen)
                    sheet->chooseActivity(chosen);
            },
            UIControlEventTouchUpInside);
        tiles->addSubview(tile);
    }

    auto cancelButton = UIButton::buttonWithType(UIButtonType::System);
    cancelButton->setFrame(CGRectMake(margin, tilesHeight + margin, width, kButtonHeight));
    cancelButton->setTitle(std::string("Cancel"), UIControlStateNormal);
    cancelButton->setBackgroundColor(UIColor::whiteColor());
    cancelButton->layer()->setCornerRadius(12);
    cancelButton->addAction(
        [weak](UIControl&, UIEvent*) {
            if (auto sheet = weak.lock())
                sheet->cancel();
        },
        UIControlEventTouchUpInside);
    m_panel->addSubview(cancelButton);
}

// Returns false for null, while another activity runs, or for an activity that is not on offer.
// True means that the run was started, not that it succeeded.
bool UIActivityViewController::chooseActivity(const std::shared_ptr<UIActivity>& activity)
{
    if (!activity || m_running)
        return false;
    // Activities are compared by identity. The second look against a fresh list admits a choice
    // made before the sheet has appeared.
    if (std::find(m_offered.begin(), m_offered.end(), activity) == m_offered.end()) {
        auto offered = availableActivities();
        if (std::find(offered.begin(), offered.end(), activity) == offered.end())
            return false;
    }
    m_running = activity;
    m_keepAlive = sharedAs<UIActivityViewController>();
    std::weak_ptr<UIActivityViewController> weak = m_keepAlive;
    // The run has to begin before the activity does its work, since activityDidFinish() is ignored
    // outside a run and performActivity() may call it at once. The weak capture avoids a cycle
    // through m_running.
    activity->beginRun([weak](UIActivity& finished, bool completed) {
        if (auto sheet = weak.lock())
            sheet->activityFinished(finished.sharedAs<UIActivity>(), completed);
    });
    activity->prepareWithActivityItems(m_items);
    if (auto controller = activity->activityViewController()) {
        m_runningController = controller;
        // The presenter is fetched before the dismissal, which ends the sheet's link to it. The
        // controller is presented from the dismissal's completion, so the two transitions do not
        // overlap.
        auto presenter = presentingViewController();
        auto present = [presenter, controller] {
            if (presenter)
                presenter->presentViewController(controller, true);
        };
        if (presenter)
            dismissViewControllerAnimated(true, present);
        else
            present();
        return true;
    }
    activity->performActivity();
    return true;
}

// Closes what is still on screen before reporting: the activity's own controller if it is
// presented, otherwise the sheet unless it is already going away. With nothing to close, the
// report is immediate.
void UIActivityViewController::activityFinished(const std::shared_ptr<UIActivity>& activity, bool completed)
{
    // Ignores a finish from an activity other than the current one.
    if (!activity || activity != m_running)
        return;
    const std::string type = activity->activityType();
    auto self = sharedAs<UIActivityViewController>();
    std::weak_ptr<UIActivityViewController> weak = self;
    auto done = [weak, type, completed] {
        if (auto sheet = weak.lock())
            sheet->report(type, completed);
    };
    if (auto controller = m_runningController.lock(); controller && controller->presentingViewController()) {
        controller->dismissViewControllerAnimated(true, done);
        return;
    }
    if (presentingViewController() && !isBeingDismissed()) {
        dismissViewControllerAnimated(true, done);
        return;
    }
    report(type, completed);
}

// Does nothing while an activity runs, as that run will report by itself. A cancel is reported
// with an empty type and completed set to false.
void UIActivityViewController::cancel()
{
    if (m_running)
        return;
    auto self = sharedAs<UIActivityViewController>();
    std::weak_ptr<UIActivityViewController> weak = self;
    // The completion below holds a weak reference, so this is what keeps the sheet alive until it
    // can report.
    m_keepAlive = self;
    if (presentingViewController()) {
        dismissViewControllerAnimated(true, [weak] {
            if (auto sheet = weak.lock())
                sheet->report({}, false);
        });
    } else {
        report({}, false);
    }
}

void UIActivityViewController::report(const std::string& type, bool completed)
{
    // Moving the reference into a local ends the self-ownership yet keeps the sheet alive until
    // this method returns.
    auto keep = std::move(m_keepAlive);
    m_keepAlive = nullptr;
    m_running = nullptr;
    m_runningController.reset();
    // The state is cleared first, so the handler finds the sheet ready for another choice. Calling
    // a copy lets the handler replace m_completion while it runs.
    if (auto completion = m_completion)
        completion(type, completed, {}, nullptr);
}

// May be called repeatedly and from several threads: the first call registers, and callers
// arriving meanwhile wait until it is done.
void qvRegisterUIKitShareClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& rt = ObjCRuntime::shared();
        rt.registerClass<NSURL>();
        rt.registerClass<NSStringObject>();
        rt.registerClass<UIPasteboard>();
        rt.registerClass<UIActivity>();
        rt.registerClass<UICopyToPasteboardActivity>();
        Class sheet = rt.registerClass<UIActivityViewController>();
        // Ties the selector that create() sends to the C++ method that does the initialisation.
        class_addMethod(sheet, UIActivityViewController::kInitSelector,
            IMP::method(&UIActivityViewController::initWithActivityItems));
        rt.registerClass<UIPopoverPresentationController>();
        rt.registerClass<UIDocumentInteractionController>();
    });
}
