#include "editor/tools/tonecurve/QVToneCurveTool.h"

#include "editor/framework/QVImageEditorTheme.h"

std::string QVToneCurveToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVToneCurveTool_DefaultTitle", "ToneCurve");
}

bool QVToneCurveToolClass::isAvailable() const { return systemVersion() >= 5.0; }

Value QVToneCurveToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("arrowIconAssetsName", "");
    options.set("resetIconAssetsName", "");
    return options;
}
