#include "editor/tools/blur/QVBlurTool.h"

#include "editor/framework/QVImageEditorTheme.h"

std::string QVBlurToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVBlurEffect_DefaultTitle", "Blur & Focus");
}

bool QVBlurToolClass::isAvailable() const { return systemVersion() >= 5.0; }

Value QVBlurToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("nonrmalIconAssetsName", "");
    options.set("circleIconAssetsName", "");
    options.set("bandIconAssetsName", "");
    return options;
}
