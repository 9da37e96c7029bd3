/*
 * Checks the stock copy activity, first alone and then as chosen from a share sheet. Alone, it is
 * given lists of items and must pick out the texts and URLs as strings. In the sheet, a provider
 * supplies the activity, choosing it writes to the general pasteboard, and the completion handler
 * reports the outcome.
 */
#include "ControllerTestSupport.h"

#include "platform/foundation/NSURL.h"
#include "platform/uikit/NSStringObject.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UICopyToPasteboardActivity.h"
#include "platform/uikit/UIPasteboard.h"

namespace {

TEST(CopyToPasteboard, TakesTextsAndURLsOnly)
{
    auto text = NSStringObject::stringWithString("I'm using it");
    auto url = NSURL::URLWithString("https://example.com/quillora8");
    auto other = std::make_shared<NSObject>();
    struct Case {
        UIActivityItems items;
        std::vector<std::string> texts;
    };
    // Unusable items are skipped rather than spoiling the list: an object beside a URL still
    // leaves one string to copy.
    const Case cases[] = {
        { { text, url }, { "I'm using it", "https://example.com/quillora8" } },
        { { other, url }, { "https://example.com/quillora8" } },
        { { other }, {} },
        { {}, {} },
    };
    for (const auto& c : cases) {
        UICopyToPasteboardActivity copy;
        // The activity offers itself exactly when at least one string can be taken from the items.
        EXPECT_EQ(copy.canPerformWithActivityItems(c.items), !c.texts.empty());
        EXPECT_EQ(UICopyToPasteboardActivity::textsOf(c.items), c.texts);
    }
}

class ShareSheetCopyTest : public ControllerTest {
protected:
    void TearDown() override
    {
        // The provider is static and would otherwise stay in place for later tests.
        UIActivityViewController::setSystemActivitiesProvider(nullptr);
        ControllerTest::TearDown();
    }
};

TEST_F(ShareSheetCopyTest, TheStockCopyPutsTheSharedTextOnTheGeneralPasteboard)
{
    auto copy = std::make_shared<UICopyToPasteboardActivity>();
    // The lambda holds the same instance as the test, so the sheet's list can be compared with it
    // and it can be chosen below.
    UIActivityViewController::setSystemActivitiesProvider(
        [copy](const UIActivityItems&) { return UIActivityList { copy }; });
    auto host = make("host");
    UIViewController::setRootViewControllerOfWindow(window, host);
    auto sheet = UIActivityViewController::create(
        { NSStringObject::stringWithString("shared text"), NSURL::URLWithString("https://example.com/p") }, {});
    ASSERT_TRUE(sheet);
    // Stays empty if the handler never runs, which sets that failure apart from "not completed".
    std::string reported;
    sheet->setCompletionWithItemsHandler(
        [&](const std::string& type, bool completed, const UIActivityItems&, const std::shared_ptr<NSError>&) {
            reported = completed ? type : "not completed";
        });
    ASSERT_TRUE(host->presentViewController(sheet, false));
    ASSERT_EQ(sheet->availableActivities(), UIActivityList { copy });
    EXPECT_EQ(copy->activityTitle(), "Copy");
    // The general pasteboard is shared and may have been written before, so the test looks for
    // growth, not for a fixed count.
    const auto before = UIPasteboard::generalPasteboard()->changeCount();
    ASSERT_TRUE(sheet->chooseActivity(copy));
    advance(1);
    EXPECT_EQ(reported, UICopyToPasteboardActivity::kActivityType);
    // With several strings on the pasteboard, string() gives the first.
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "shared text");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->strings(),
        (std::vector<std::string> { "shared text", "https://example.com/p" }));
    EXPECT_GT(UIPasteboard::generalPasteboard()->changeCount(), before);
}

} // namespace
