#include "editor/tools/text/QVTextTool.h"

#include "editor/framework/QVImageEditorTheme.h"

std::string QVTextToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVTextTool_DefaultTitle", "Text");
}

bool QVTextToolClass::isAvailable() const { return systemVersion() >= 5.0; }

double QVTextToolClass::defaultDockedNumber() const { return 8; }

Value QVTextToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("deleteIconAssetsName", "");
    options.set("closeIconAssetsName", "");
    options.set("newTextIconAssetsName", "");
    options.set("editTextIconAssetsName", "");
    options.set("fontIconAssetsName", "");
    options.set("alignLeftIconAssetsName", "");
    options.set("alignCenterIconAssetsName", "");
    options.set("alignRightIconAssetsName", "");
    return options;
}
