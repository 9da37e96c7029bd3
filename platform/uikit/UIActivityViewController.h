#pragma once

#include "platform/foundation/NSError.h"
#include "platform/uikit/UIActivity.h"
#include "platform/uikit/UIViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIPopoverPresentationController;

using UIActivityList = std::vector<std::shared_ptr<UIActivity>>;
// Absent is the device's nil: a caller that passed no list at all.
using UIApplicationActivities = std::optional<UIActivityList>;

// The share sheet: the activities that can handle the items, as tiles over a dimmed screen (a panel on a pad),
// with Cancel. The application's activities come first, in their order, then the system's.
//
// Choosing an activity prepares it; one with a view controller makes the sheet step aside (it dismisses itself
// and its presenter presents the activity's controller); one without is performed while the sheet is still up.
// When the activity finishes, whatever of it is still presented is dismissed and the completion handler reports
// the activity's type and whether it completed. Cancel dismisses the sheet and reports no activity, not completed.
// While an activity runs the sheet keeps itself and the activity alive.
class UIActivityViewController : public UIViewController {
    QV_OBJECT(UIActivityViewController, UIViewController)
public:
    static constexpr const char* kInitSelector = "initWithActivityItems:applicationActivities:";

    // [[UIActivityViewController alloc] initWithActivityItems:applicationActivities:]: the initialiser is sent
    // through the class's method table, so a replacement installed by a loaded library runs. Null when the class
    // is not registered or the initialiser answers no sheet.
    static std::shared_ptr<UIActivityViewController> create(
        UIActivityItems items, UIApplicationActivities applicationActivities);

    UIActivityViewController() = default;

    const UIActivityItems& activityItems() const { return m_items; }
    // As the initialiser got it (absent for nil).
    const UIApplicationActivities& applicationActivities() const { return m_applicationActivities; }
    // What the sheet offers: the application's activities that can perform with the items, then the system's.
    UIActivityList availableActivities() const;

    using CompletionWithItemsHandler = std::function<void(const std::string& activityType, bool completed,
        const UIActivityItems& returnedItems, const std::shared_ptr<NSError>& error)>;
    void setCompletionWithItemsHandler(CompletionWithItemsHandler handler) { m_completion = std::move(handler); }

    // Made on first use; the sheet is a popover on a pad.
    std::shared_ptr<UIPopoverPresentationController> popoverPresentationController();

    // As a tap on an activity's tile. False when the activity is not offered or another one runs.
    bool chooseActivity(const std::shared_ptr<UIActivity>& activity);
    // As a tap on Cancel.
    void cancel();
    // The activity chosen and not yet finished.
    const std::shared_ptr<UIActivity>& runningActivity() const { return m_running; }

    // The device's own activities for a set of items (the host plugs them in); none by default.
    using SystemActivitiesProvider = std::function<UIActivityList(const UIActivityItems& items)>;
    static void setSystemActivitiesProvider(SystemActivitiesProvider provider);

    void viewWillAppear(bool animated) override;

    static constexpr CGFloat kTileWidth = 76;
    static constexpr CGFloat kTileHeight = 96;
    static constexpr CGFloat kButtonHeight = 50;

private:
    friend void qvRegisterUIKitShareClasses();
    // The method table's own initialiser, reached only through the table (create): answers the receiver.
    std::shared_ptr<NSObject> initWithActivityItems(UIActivityItems items, UIApplicationActivities activities);

    void activityFinished(const std::shared_ptr<UIActivity>& activity, bool completed);
    void report(const std::string& type, bool completed);
    void buildTiles();

    UIActivityItems m_items;
    UIApplicationActivities m_applicationActivities;
    UIActivityList m_offered;
    std::shared_ptr<UIActivity> m_running;
    std::weak_ptr<UIViewController> m_runningController;
    std::shared_ptr<UIActivityViewController> m_keepAlive;
    CompletionWithItemsHandler m_completion;
    std::shared_ptr<UIPopoverPresentationController> m_popover;
    std::shared_ptr<UIView> m_panel;
};

// Registers the share-sheet classes (activities, the sheet, document interaction, URLs).
void qvRegisterUIKitShareClasses();
