#pragma once

#include "platform/uikit/UIActivity.h"

// The device's stock Copy activity: puts the texts and URLs among the items on the general pasteboard.
class UICopyToPasteboardActivity : public UIActivity {
    QV_OBJECT(UICopyToPasteboardActivity, UIActivity)
public:
    static constexpr const char* kActivityType = "com.apple.UIKit.activity.CopyToPasteboard";

    UICopyToPasteboardActivity() = default;

    std::string activityType() const override { return kActivityType; }
    std::string activityTitle() const override { return "Copy"; }
    std::shared_ptr<UIImage> activityImage() const override;
    bool canPerformWithActivityItems(const UIActivityItems& items) override;
    void prepareWithActivityItems(const UIActivityItems& items) override;
    void performActivity() override;

    // The texts of the items Copy takes: texts as they are, URLs as their absolute string.
    static std::vector<std::string> textsOf(const UIActivityItems& items);

private:
    std::vector<std::string> m_texts;
};
