#pragma once

#include "platform/services/PSViewController.h"
#include "platform/uikit/UIAlertView.h"
#include "settings/OVTColorWheelView.h"

#include <memory>
#include <optional>
#include <string>

class UIColor;

// The screen on which one editor colour is picked. Every change a person makes is stored at once under `cellKey`
// in the domain's preferences file as "#RRGGBB", and announced when the stored text changed. Opening the screen
// writes only when no colour is stored yet (the first colour, quietly); a stored colour is shown as it is.
class OVTColorViewController : public PSViewController, public OVTColorWheelViewDelegate, public UIAlertViewDelegate {
    QV_OBJECT(OVTColorViewController, PSViewController)
public:
    static std::shared_ptr<OVTColorViewController> create();
    OVTColorViewController() = default;

    const std::string& tweakDefaults() const { return m_tweakDefaults; }
    void setTweakDefaults(std::string domain) { m_tweakDefaults = std::move(domain); }
    const std::string& cellKey() const { return m_cellKey; }
    void setCellKey(std::string key) { m_cellKey = std::move(key); }
    const std::optional<std::string>& callNotification() const { return m_callNotification; }
    void setCallNotification(std::optional<std::string> name) { m_callNotification = std::move(name); }

    const std::shared_ptr<OVTColorWheelView>& colorPicker() const { return m_colorPicker; }
    const std::shared_ptr<OVTColorWheelSlider>& brightnessSlider() const { return m_brightnessSlider; }
    const std::shared_ptr<OVTColorWheelSlider>& opacitySlider() const { return m_opacitySlider; }
    const std::shared_ptr<UIView>& colorChip() const { return m_colorChip; }
    const std::shared_ptr<UIView>& blurView() const { return m_blurView; }
    long blurEffectStyle() const { return m_blurEffectStyle; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // Bar button actions.
    void refreshType();
    void moreOptions();
    void composeAction();
    // What a tapped alert button does, by its title; `fieldText` is the text alert's field.
    void alertButtonTapped(const std::string& title, const std::optional<std::string>& fieldText);

    void colorWheelSelectionChanged(OVTColorWheelView& wheel) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

private:
    std::optional<std::string> preferencesPath() const;

    std::string m_tweakDefaults;
    std::string m_cellKey;
    std::optional<std::string> m_callNotification;
    std::shared_ptr<OVTColorWheelView> m_colorPicker;
    std::shared_ptr<OVTColorWheelSlider> m_brightnessSlider;
    std::shared_ptr<OVTColorWheelSlider> m_opacitySlider;
    long m_blurEffectStyle { 2 };
    std::shared_ptr<UIView> m_blurView;
    std::shared_ptr<UIView> m_colorChip;
    std::shared_ptr<UIColor> m_fixColor;
};
