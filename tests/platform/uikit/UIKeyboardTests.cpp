/*
 * Drives the on-screen keyboard through a simulated device: a text field becomes first responder,
 * the clock is advanced until the keyboard has slid in, and then pixels are read or keys are
 * tapped. Two further tests need no field in focus: one measures captions on a keyboard view of
 * its own, the other compares the computed frames with the screen size. On the 568 point high
 * phone screen the keyboard's top edge is at y 352, and the sampled and tapped points are chosen
 * around it.
 */
#include "UITextInputTestSupport.h"

#include "platform/graphics/text/NSStringDrawing.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboardView.h"
#include "platform/uikit/UITextField.h"

#include <map>

namespace {

// Accepts a narrow band of red and blue instead of one exact colour; green is not looked at.
bool isKeyboardGrey(const qv::ScreenImage::Pixel& p) { return p.r > 190 && p.r < 225 && p.b > 200 && p.b < 230; }

} // namespace

class UIKeyboardTest : public TextInputTest {
protected:
    void SetUp() override
    {
        TextInputTest::SetUp();
        field = add<UITextField>(CGRectMake(20, 100, 200, 40));
    }
    void TearDown() override
    {
        // The field is released before the base class takes down what it was added to.
        field.reset();
        TextInputTest::TearDown();
    }
    std::shared_ptr<UITextField> field;
};

TEST_F(UIKeyboardTest, SlidesInOverTheScreenBottomWithoutTakingTheKeyWindow)
{
    auto bottom = CGPointMake(5, 566);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(UIWindow::keyWindow(), window());
    // The model is in place at once; the screen shows the keyboard on its way.
    device->advance(0.1);
    // The point lies 8 points below the final top edge at 352, so it stays uncovered until the
    // slide is almost finished. After 0.1 seconds it must still show the app.
    auto halfway = device->renderScreen().pixelAtPoint({ 5, 360 });
    ASSERT_TRUE(halfway);
    EXPECT_FALSE(isKeyboardGrey(*halfway));
    // This makes 0.3 seconds in total, enough for the slide to end. The samples at 356 and 348
    // then enclose the top edge at 352 from both sides.
    device->advance(0.2);
    auto shown = device->renderScreen();
    EXPECT_TRUE(isKeyboardGrey(*shown.pixelAtPoint(bottom)));
    EXPECT_TRUE(isKeyboardGrey(*shown.pixelAtPoint({ 5, 356 })));
    EXPECT_FALSE(isKeyboardGrey(*shown.pixelAtPoint({ 5, 348 })));

    field->resignFirstResponder();
    device->advance(0.3);
    EXPECT_FALSE(isKeyboardGrey(*device->renderScreen().pixelAtPoint(bottom)));
    // Once the slide out is over, the keyboard must have given up its window as well as left the
    // screen.
    EXPECT_FALSE(qv::UIKeyboard::shared().window());
}

TEST_F(UIKeyboardTest, TouchesAboveTheKeyboardReachTheApp)
{
    // The button spans y 300 to 400 and is partly covered by the keyboard from 352 down. The tap
    // at 320 hits its visible part, the one at 380 its covered part.
    auto button = add<UIButton>(CGRectMake(0, 300, 320, 100));
    int taps = 0;
    button->addAction([&](UIControl&, UIEvent*) { ++taps; }, UIControlEventTouchUpInside);
    ASSERT_TRUE(field->becomeFirstResponder());
    device->advance(0.3);
    driver->tap({ 160, 320 });
    EXPECT_EQ(taps, 1);
    // Below the keyboard's top edge the keyboard takes the finger.
    driver->tap({ 160, 380 });
    EXPECT_EQ(taps, 1);
}

TEST_F(UIKeyboardTest, TappedKeysTypeIntoTheFirstResponder)
{
    field->setKeyboardType(UIKeyboardType::NumberPad);
    ASSERT_TRUE(field->becomeFirstResponder());
    device->advance(0.3);
    auto keyboard = qv::UIKeyboard::shared().keyboardView();
    ASSERT_TRUE(keyboard);
    // Finds a key by title, taps its centre, and returns false when the current layout has no such
    // key. The keys are read afresh on each call, so the helper keeps working after the layout
    // changes.
    auto tapKey = [&](const std::string& title) {
        for (auto& key : keyboard->keys()) {
            if (key.title == title) {
                // Key frames are relative to the keyboard view. Converting to a null view gives
                // window coordinates, which the driver's tap needs.
                CGRect onScreen = keyboard->convertRectToView(key.frame, nullptr);
                driver->tap({ CGRectGetMidX(onScreen), CGRectGetMidY(onScreen) });
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(tapKey("4"));
    EXPECT_TRUE(tapKey("2"));
    EXPECT_TRUE(tapKey("7"));
    EXPECT_TRUE(tapKey("delete"));
    EXPECT_EQ(field->text(), "42");
    // The number pad has no letters, so nothing is tapped here.
    EXPECT_FALSE(tapKey("a"));

    // The letter keyboard has a return key titled by the return key type.
    auto other = add<UITextField>(CGRectMake(20, 160, 200, 40));
    other->setReturnKeyType(UIReturnKeyType::Done);
    // The same keyboard view switches to the new field's layout. It is already up, so the clock
    // need not be advanced before tapping.
    ASSERT_TRUE(other->becomeFirstResponder());
    EXPECT_TRUE(tapKey("q"));
    EXPECT_TRUE(tapKey("Done"));
    // The return key acts without adding a character to the text.
    EXPECT_EQ(other->text(), "q");
}

TEST_F(UIKeyboardTest, CaptionsFitTheirKeysAndUseTheDevicesSymbols)
{
    struct Case {
        UIKeyboardType type;
        UIReturnKeyType returnKey;
        CGFloat width;
        // Lists just the captions worth checking; the width check below applies to every key of
        // the layout.
        std::map<std::string, std::string> captions;
    } cases[] = {
        { UIKeyboardType::Default, UIReturnKeyType::Default, 320,
            { { "delete", "\u232B" }, { "shift", "\u21E7" }, { "q", "q" }, { "123", "123" }, { "space", "space" },
                { "return", "return" } } },
        { UIKeyboardType::Default, UIReturnKeyType::EmergencyCall, 320, { { "Emergency Call", "Emergency Call" } } },
        { UIKeyboardType::Default, UIReturnKeyType::Google, 240, { { "delete", "\u232B" } } },
        { UIKeyboardType::NumberPad, UIReturnKeyType::Default, 320, { { "delete", "\u232B" }, { "0", "0" } } },
        { UIKeyboardType::DecimalPad, UIReturnKeyType::Default, 320, { { ".", "." } } },
    };
    for (auto& c : cases) {
        UIKeyboardView keyboard(CGRectMake(0, 0, c.width, 216));
        keyboard.setTraits(c.type, c.returnKey);
        std::map<std::string, std::string> captions;
        for (auto& key : keyboard.keys()) {
            captions[key.title] = key.caption;
            TextAttributes attributes;
            attributes.font = UIFont::systemFontOfSize(key.fontSize);
            // Measured with the key's own font size, so a long caption such as "Emergency Call"
            // has to be set small enough to fit, not cut short.
            EXPECT_LE(sizeWithAttributes(key.caption, attributes).width, key.frame.size.width) << key.title;
        }
        // Looking up a title that the layout lacks yields an empty caption, so a missing key fails
        // the comparison too.
        for (auto& [title, caption] : c.captions)
            EXPECT_EQ(captions[title], caption) << title;
    }
}

TEST_F(UIKeyboardTest, FrameFollowsTheScreenAndIdiom)
{
    struct Case {
        UIUserInterfaceIdiom idiom;
        CGSize screen;
        CGRect shown;
    } cases[] = {
        { UIUserInterfaceIdiom::Phone, { 320, 568 }, CGRectMake(0, 352, 320, 216) },
        { UIUserInterfaceIdiom::Phone, { 320, 480 }, CGRectMake(0, 264, 320, 216) },
        { UIUserInterfaceIdiom::Pad, { 768, 1024 }, CGRectMake(0, 760, 768, 264) },
    };
    for (auto& c : cases) {
        DeviceSettings::shared().setIdiom(c.idiom);
        DeviceSettings::shared().setScreenSize(c.screen.width, c.screen.height);
        EXPECT_TRUE(CGRectEqualToRect(qv::UIKeyboard::shownFrame(), c.shown));
        CGRect hidden = qv::UIKeyboard::hiddenFrame();
        EXPECT_EQ(hidden.origin.y, c.screen.height);
    }
}
