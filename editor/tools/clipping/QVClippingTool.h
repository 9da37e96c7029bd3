#pragma once

#include "editor/framework/QVImageToolBase.h"

class QVClippingTool : public QVImageToolBase {
    QV_OBJECT(QVClippingTool, QVImageToolBase)
public:
    // The five crop presets: dictionaries of "value1", "value2" (integers) and "titleFormat"; the first is the
    // free "Custom" crop (0 : 0).
    static Value defaultPresetRatios();
    static Value defaultSwapButtonHidden() { return Value(false); }
};

class QVClippingToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    // Crop works on every system version.
    bool isAvailable() const override { return true; }
    Value optionalInfo() const override;
};
