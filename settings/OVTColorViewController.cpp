/*
 * Edits one colour preference through a wheel, two sliders and two alerts, and keeps it as hex
 * text under m_cellKey in a preferences dictionary. Each appearance rebuilds the controls, then
 * either shows the stored colour or writes a default. Later changes meet in
 * colorWheelSelectionChanged, which repaints the page, brings the sliders into line, saves the
 * text and posts a Darwin notification if the text differs. The alerts hand their colour to the
 * wheel instead of saving it themselves. The root view's background doubles as the page's current
 * colour, which the copy and compose actions read back.
 */
#include "settings/OVTColorViewController.h"

#include "platform/foundation/DarwinNotifyCenter.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PreferencesWriter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/UIColor.h"
#include "platform/services/PSListController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"
#include "settings/OVTHexColor.h"

namespace {

// The flag is not tied to m_cellKey, so pages that edit other colours in the same file share it.
constexpr const char* kCropKey = "cropToCircle_key";
constexpr const char* kFixColorText = "#1d2225";

bool store(const std::string& path, const std::string& key, Value value)
{
    return qv::PreferencesWriter::setValue(path, key, std::move(value)) == qv::PreferencesWriter::Result::Written;
}

} // namespace

std::shared_ptr<OVTColorViewController> OVTColorViewController::create()
{
    // As in UIKit, asking for view() loads it, so viewDidLoad can run before the caller has
    // received the controller.
    auto controller = std::make_shared<OVTColorViewController>();
    controller->setEdgesForExtendedLayout(UIRectEdgeBottom);
    controller->m_blurEffectStyle = 2;
    // A dark veil stands in for the dark blur: it lies over the view's background colour and under the controls.
    controller->m_blurView = std::make_shared<UIView>(CGRectZero);
    controller->m_blurView->setBackgroundColor(UIColor::colorWithWhite(0.11, 0.73));
    controller->view()->addSubview(controller->m_blurView);
    return controller;
}

void OVTColorViewController::viewDidLoad()
{
    PSViewController::viewDidLoad();
    setTitle("Colors");
}

std::optional<std::string> OVTColorViewController::preferencesPath() const
{
    return PSListController::preferencesPathForDomain(m_tweakDefaults);
}

void OVTColorViewController::viewWillAppear(bool animated)
{
    PSViewController::viewWillAppear(animated);
    auto root = view();
    // The controls are made anew for every appearance; drop the previous set first.
    for (const std::shared_ptr<UIView>& old :
        { std::shared_ptr<UIView>(m_colorChip), std::shared_ptr<UIView>(m_colorPicker),
            std::shared_ptr<UIView>(m_brightnessSlider), std::shared_ptr<UIView>(m_opacitySlider) }) {
        // These are all null at the first appearance.
        if (old)
            old->removeFromSuperview();
    }

    m_colorChip = std::make_shared<UIView>(CGRectZero);
    m_colorChip->layer()->setBorderColor(UIColor::whiteColor());
    m_colorChip->layer()->setBorderWidth(3.0);
    root->addSubview(m_colorChip);

    auto self = sharedAs<OVTColorViewController>();
    navigationItem()->setRightBarButtonItems({
        UIBarButtonItem::initWithBarButtonSystemItem(static_cast<UIBarButtonSystemItem>(13), self, SEL("refreshType")),
        UIBarButtonItem::initWithBarButtonSystemItem(static_cast<UIBarButtonSystemItem>(9), self, SEL("moreOptions")),
        UIBarButtonItem::initWithBarButtonSystemItem(static_cast<UIBarButtonSystemItem>(7), self, SEL("composeAction")),
    });

    const CGFloat width = root->frame().size.width;
    // The controls are stacked by fixed offsets. For a width of 320 the wheel is 310 square and
    // runs from y 71 to 381, the brightness slider from 390 to 420 and the opacity slider from 430
    // to 460. The chip, laid out later, takes 10 to 60 above them.
    m_colorPicker = std::make_shared<OVTColorWheelView>(CGRectMake(5, 71, width - 10, width - 10));
    m_colorPicker->setDelegate(std::static_pointer_cast<OVTColorWheelViewDelegate>(self));
    root->addSubview(m_colorPicker);

    const CGFloat wheelHeight = m_colorPicker->bounds().size.height;
    m_brightnessSlider = std::make_shared<OVTColorWheelSlider>(
        CGRectMake(5, wheelHeight + 80, width - 10, 30), OVTColorWheelSliderKind::Brightness);
    OVTColorWheelSlider::attach(m_brightnessSlider, m_colorPicker);
    root->addSubview(m_brightnessSlider);

    m_opacitySlider = std::make_shared<OVTColorWheelSlider>(
        CGRectMake(5, wheelHeight + 120, width - 10, 30), OVTColorWheelSliderKind::Opacity);
    if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad) {
        const CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
        m_opacitySlider->setFrame(CGRectMake(5, wheelHeight + 120, screenWidth - 10, 30));
    }
    OVTColorWheelSlider::attach(m_opacitySlider, m_colorPicker);
    root->addSubview(m_opacitySlider);

    const auto path = preferencesPath();
    std::optional<Value> stored = path ? qv::dictionaryWithContentsOfFile(*path) : std::nullopt;
    // Points into stored, which must therefore outlive it. It is null when there is no path, no
    // readable dictionary or no such key.
    const Value* colorValue
        = stored && stored->isDictionary() && stored->contains(m_cellKey) ? &(*stored)[m_cellKey] : nullptr;
    // A value that is not a string is treated like a missing one and goes to the default branch,
    // which writes over it.
    if (colorValue && colorValue->isString()) {
        const bool crop = (*stored)[kCropKey].boolValue().value_or(false);
        auto color = qv::colorFromHexString(*colorValue->asString());
        m_colorChip->setBackgroundColor(color);
        root->setBackgroundColor(color);
        // Opening only shows the stored colour: nothing is written back, so a stored text is never altered and
        // nothing is announced. The wheel keeps the colour exactly as given.
        m_colorPicker->setSelectionColorQuietly(color);
        // The callback has to stay off here too, since it would end in colorWheelSelectionChanged,
        // which saves the colour.
        m_colorPicker->setCropToCircle(crop, OVTColorWheelView::AllowCallback::No);
        // With the wheel kept quiet, nobody else tells the sliders about the loaded colour, so
        // they are brought into line by hand.
        m_brightnessSlider->followWheel();
        m_opacitySlider->followWheel();
    } else {
        m_fixColor = qv::colorFromHexString(kFixColorText);
        // The default goes from text to colour and back, so that it is stored in the same form
        // hexStringFromColor gives later edits. The literal is used only if that conversion yields
        // nothing.
        const std::string text = qv::hexStringFromColor(m_fixColor).value_or("#1D2225");
        m_colorChip->setBackgroundColor(qv::colorFromHexString(text));
        root->setBackgroundColor(m_fixColor);
        // The writer leaves a file that exists but is not a dictionary alone rather than replace it.
        if (path && !m_cellKey.empty())
            store(*path, m_cellKey, Value(text));
    }

    if (auto navigation = navigationController())
        navigation->navigationBar()->setTranslucent(false);
}

void OVTColorViewController::viewWillLayoutSubviews()
{
    PSViewController::viewWillLayoutSubviews();
    auto root = view();
    if (m_blurView)
        m_blurView->setFrame(root->bounds());
    // The chip was made with an empty frame and gets its size only here.
    if (m_colorChip)
        m_colorChip->setFrame(CGRectMake(5, 10, root->frame().size.width - 10, 50));
    // Restacks the controls from back to front as veil, wheel, chip, brightness, opacity, each
    // directly above the one before. A missing control is skipped and the next goes above the last
    // one placed; without a veil nothing is moved.
    std::shared_ptr<UIView> below = m_blurView;
    for (const std::shared_ptr<UIView>& control :
        { std::shared_ptr<UIView>(m_colorPicker), std::shared_ptr<UIView>(m_colorChip),
            std::shared_ptr<UIView>(m_brightnessSlider), std::shared_ptr<UIView>(m_opacitySlider) }) {
        if (!control || !below)
            continue;
        root->insertSubviewAboveSubview(control, below);
        below = control;
    }
}

void OVTColorViewController::colorWheelSelectionChanged(OVTColorWheelView& wheel)
{
    auto color = wheel.selectionColor();
    if (m_colorChip)
        m_colorChip->setBackgroundColor(color);
    // Copy and the compose field read the current colour from this background, so it must follow
    // every change.
    view()->setBackgroundColor(color);
    if (m_brightnessSlider)
        m_brightnessSlider->followWheel();
    if (m_opacitySlider)
        m_opacitySlider->followWheel();

    const auto path = preferencesPath();
    const auto text = qv::hexStringFromColor(color);
    // The page already shows the new colour at this point; lacking a path, a text or a key, only
    // the saving is skipped.
    if (!path || !text || m_cellKey.empty())
        return;
    std::optional<std::string> before;
    const auto written = qv::PreferencesWriter::update(*path, [&](Value& dictionary) {
        // The old text is read inside the update, from the very dictionary about to be changed, so
        // the comparison below is with the value being replaced. It stays empty if the key held no
        // string.
        before = dictionary[m_cellKey].isString() ? dictionary[m_cellKey].asString() : std::nullopt;
        dictionary.set(m_cellKey, Value(*text));
        return true;
    });
    // Posted only after a successful write, so a listener that rereads the file finds the new
    // colour. Moving the wheel without changing the hex text posts nothing, while a first value
    // does. The texts are compared exactly: "#1d2225" and "#1D2225" count as different.
    if (written == qv::PreferencesWriter::Result::Written && m_callNotification && before != text)
        qv::DarwinNotifyCenter::shared().post(*m_callNotification);
}

void OVTColorViewController::refreshType()
{
    if (!m_colorPicker)
        return;
    const auto path = preferencesPath();
    // Checked before the toggle, because storing the colour in the wheel's callback may create the
    // file, and a missing one would then seem to have been there.
    const bool fileWasThere = path && qv::dictionaryWithContentsOfFile(*path).has_value();
    const bool crop = !m_colorPicker->cropToCircle();
    m_colorPicker->setCropToCircle(crop);
    // Only the flag is written, over the file as it is now, so the colour the toggle just stored is kept. A
    // missing file gets no flag.
    if (fileWasThere)
        store(*path, kCropKey, Value(crop));
}

void OVTColorViewController::moreOptions()
{
    // alertButtonTapped matches these titles word for word, so a title changed here has to change
    // there as well.
    auto alert = UIAlertView::initWithTitle("More Options", "Choose one of those colors",
        std::static_pointer_cast<UIAlertViewDelegate>(sharedAs<OVTColorViewController>()), "Cancel",
        { "White", "Black", "Red", "Blue", "Green" });
    alert->show();
}

void OVTColorViewController::composeAction()
{
    auto alert = UIAlertView::initWithTitle("More Options", "Copy color value or set one",
        std::static_pointer_cast<UIAlertViewDelegate>(sharedAs<OVTColorViewController>()), "Cancel",
        { "Copy", "Set Color" });
    // The style comes first, as a plain alert has no text field to fill. It is also what tells
    // alertViewClickedButtonAtIndex to read the field.
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    if (auto field = alert->textFieldAtIndex(0))
        field->setText(qv::hexStringFromColor(view()->backgroundColor()).value_or(""));
    alert->show();
}

void OVTColorViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex)
{
    std::optional<std::string> fieldText;
    if (alertView.alertViewStyle() == UIAlertViewStyle::PlainTextInput) {
        if (auto field = alertView.textFieldAtIndex(0))
            fieldText = field->text();
    }
    // Passing the title instead of the index lets both alerts share one handler, although their
    // buttons differ in number and meaning.
    alertButtonTapped(alertView.buttonTitleAtIndex(buttonIndex), fieldText);
}

void OVTColorViewController::alertButtonTapped(const std::string& title, const std::optional<std::string>& fieldText)
{
    if (title == "Cancel")
        NSLog("Cancelled");
    // At most one title matches. The preset stays null for Cancel, Copy and Set Color, so the
    // wheel is then left alone.
    std::shared_ptr<UIColor> preset;
    if (title == "White")
        preset = UIColor::whiteColor();
    if (title == "Black")
        preset = UIColor::blackColor();
    if (title == "Red")
        preset = UIColor::colorWithRed(1, 0, 0, 1);
    if (title == "Blue")
        preset = UIColor::colorWithRed(0, 0, 1, 1);
    if (title == "Green")
        preset = UIColor::colorWithRed(0, 1, 0, 1);
    // Nothing is saved here; that is left to colorWheelSelectionChanged, the wheel's delegate
    // callback.
    if (preset && m_colorPicker)
        m_colorPicker->setSelectionColor(preset);
    if (title == "Copy") {
        // A background without a hex text leaves the pasteboard as it was.
        if (auto text = qv::hexStringFromColor(view()->backgroundColor()))
            UIPasteboard::generalPasteboard()->setString(*text);
    }
    // Text without a leading '#', such as "ff0000", or an empty field is ignored without a
    // message.
    if (title == "Set Color" && fieldText && fieldText->starts_with('#') && m_colorPicker)
        m_colorPicker->setSelectionColor(qv::colorFromHexString(*fieldText));
}
