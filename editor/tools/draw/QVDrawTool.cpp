#include "editor/tools/draw/QVDrawTool.h"

#include "editor/framework/QVImageEditorTheme.h"

std::string QVDrawToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVDrawTool_DefaultTitle", "Draw");
}

bool QVDrawToolClass::isAvailable() const { return true; }

double QVDrawToolClass::defaultDockedNumber() const { return 4.5; }

Value QVDrawToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("eraserIconAssetsName", "");
    return options;
}
