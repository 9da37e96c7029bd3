#include "editor/tools/splash/QVSplashTool.h"

#include "editor/framework/QVImageEditorTheme.h"

std::string QVSplashToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVSplashTool_DefaultTitle", "Splash");
}

bool QVSplashToolClass::isAvailable() const { return true; }

double QVSplashToolClass::defaultDockedNumber() const { return 4.6; }

Value QVSplashToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("eraserIconAssetsName", "");
    return options;
}
