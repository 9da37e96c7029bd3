#pragma once

#include "platform/runtime/NSObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIImage;
class UIViewController;

// What a share sheet shares: images, URLs, any objects.
using UIActivityItems = std::vector<std::shared_ptr<NSObject>>;

// One service of a share sheet. The sheet asks canPerformWithActivityItems to offer it, calls
// prepareWithActivityItems when it is chosen, then presents its activityViewController or, when it has none,
// calls performActivity. The activity ends with activityDidFinish.
class UIActivity : public NSObject {
    QV_OBJECT(UIActivity, NSObject)
public:
    UIActivity() = default;

    // The class name unless overridden.
    virtual std::string activityType() const;
    virtual std::string activityTitle() const { return {}; }
    virtual std::shared_ptr<UIImage> activityImage() const { return nullptr; }
    virtual bool canPerformWithActivityItems(const UIActivityItems& items)
    {
        (void)items;
        return false;
    }
    virtual void prepareWithActivityItems(const UIActivityItems& items) { (void)items; }
    // Presented by the sheet's presenter in place of the sheet; null for activities that perform instead.
    virtual std::shared_ptr<UIViewController> activityViewController() { return nullptr; }
    virtual void performActivity() { activityDidFinish(false); }

    // Ends the current run: the sheet that runs the activity closes what is still open and reports. Only the
    // first call of a run counts.
    void activityDidFinish(bool completed);
    bool isRunning() const { return m_running; }

    // The sheet's side: a run starts when the sheet chooses the activity.
    using FinishHandler = std::function<void(UIActivity& activity, bool completed)>;
    void beginRun(FinishHandler handler);

private:
    FinishHandler m_finish;
    bool m_running { false };
};
