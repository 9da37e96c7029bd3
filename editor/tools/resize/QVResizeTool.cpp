#include "editor/tools/resize/QVResizeTool.h"

#include "editor/framework/QVImageEditorTheme.h"

Value QVResizeTool::defaultPresetSizes()
{
    Value sizes = Value::array();
    for (int size : { 240, 320, 480, 640, 800, 960, 1024, 2048 })
        sizes.append(size);
    return sizes;
}

std::string QVResizeToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVResizeTool_DefaultTitle", "Resize");
}

bool QVResizeToolClass::isAvailable() const { return systemVersion() >= 5.0; }

Value QVResizeToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("presetSizes", QVResizeTool::defaultPresetSizes());
    options.set("limitSize", QVResizeTool::defaultLimitSize());
    options.set("horizontalIconAssetsName", "");
    options.set("verticalIconAssetsName", "");
    options.set("chainOnIconAssetsName", "");
    options.set("chainOffIconAssetsName", "");
    return options;
}
