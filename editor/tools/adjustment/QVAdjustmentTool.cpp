#include "editor/tools/adjustment/QVAdjustmentTool.h"

#include "editor/framework/QVImageEditorTheme.h"

std::string QVAdjustmentToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVAdjustmentTool_DefaultTitle", "Adjustment");
}

bool QVAdjustmentToolClass::isAvailable() const { return systemVersion() >= 5.0; }

Value QVAdjustmentToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("saturationIconAssetsName", "");
    options.set("brightnessIconAssetsName", "");
    options.set("contrastIconAssetsName", "");
    return options;
}
