#include "platform/uikit/UIScreen.h"

#include "platform/foundation/DeviceSettings.h"

#include <cmath>

std::shared_ptr<UIScreen> UIScreen::mainScreen()
{
    static std::shared_ptr<UIScreen> screen = std::make_shared<UIScreen>();
    return screen;
}

CGRect UIScreen::bounds() const
{
    auto& settings = DeviceSettings::shared();
    return CGRectMake(0, 0, settings.screenWidth(), settings.screenHeight());
}

CGFloat UIScreen::scale() const
{
    CGFloat scale = DeviceSettings::shared().screenScale();
    return scale > 0 && std::isfinite(scale) ? scale : 1;
}

CGRect UIScreen::applicationFrame() const
{
    CGRect b = bounds();
    CGFloat bar = DeviceSettings::shared().statusBarHeight();
    return CGRectMake(0, bar, b.size.width, b.size.height - bar);
}
