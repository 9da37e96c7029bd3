/*
 * Answers the screen's geometry from DeviceSettings at each call, so nothing is cached here.
 */
#include "platform/uikit/UIScreen.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/PlatformContext.h"

#include <cmath>

std::shared_ptr<UIScreen> UIScreen::mainScreen()
{
    return qv::PlatformContext::shared().sharedObject<UIScreen>(qv::PlatformService::Screen);
}

CGRect UIScreen::bounds() const
{
    auto& settings = DeviceSettings::shared();
    return CGRectMake(0, 0, settings.screenWidth(), settings.screenHeight());
}

CGFloat UIScreen::scale() const
{
    CGFloat scale = DeviceSettings::shared().screenScale();
    // A zero, negative or non-finite setting falls back to 1.
    return scale > 0 && std::isfinite(scale) ? scale : 1;
}

CGRect UIScreen::applicationFrame() const
{
    CGRect b = bounds();
    CGFloat bar = DeviceSettings::shared().statusBarHeight();
    // With a height of 480 and a bar of 20, the frame starts at y 20 and is 460 high.
    return CGRectMake(0, bar, b.size.width, b.size.height - bar);
}
