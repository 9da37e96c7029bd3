#include "editor/tools/clipping/QVClippingTool.h"

#include "editor/framework/QVImageEditorTheme.h"

Value QVClippingTool::defaultPresetRatios()
{
    auto preset = [](int value1, int value2, std::string titleFormat) {
        Value ratio = Value::dictionary();
        ratio.set("value1", value1);
        ratio.set("value2", value2);
        ratio.set("titleFormat", std::move(titleFormat));
        return ratio;
    };
    Value ratios = Value::array();
    ratios.append(preset(0, 0, QVImageEditorTheme::localizedString("QVClippingTool_ItemMenuCustom", "Custom")));
    ratios.append(preset(1, 1, "%g : %g"));
    ratios.append(preset(4, 3, "%g : %g"));
    ratios.append(preset(3, 2, "%g : %g"));
    ratios.append(preset(16, 9, "%g : %g"));
    return ratios;
}

std::string QVClippingToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVClippingTool_DefaultTitle", "Crop");
}

Value QVClippingToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("ratios", QVClippingTool::defaultPresetRatios());
    options.set("swapButtonHidden", QVClippingTool::defaultSwapButtonHidden());
    options.set("rotateIconAssetsName", "");
    return options;
}
