#include "editor/tools/rotate/QVRotateTool.h"

#include "editor/framework/QVImageEditorTheme.h"

std::string QVRotateToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVRotateTool_DefaultTitle", "Rotate");
}

bool QVRotateToolClass::isAvailable() const { return systemVersion() >= 5.0; }

Value QVRotateToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("rotateIconAssetsName", "");
    options.set("flipHorizontalIconAssetsName", "");
    options.set("flipVerticalIconAssetsName", "");
    return options;
}
