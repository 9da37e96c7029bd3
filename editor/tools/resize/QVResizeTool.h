#pragma once

#include "editor/framework/QVImageToolBase.h"

class QVResizeTool : public QVImageToolBase {
    QV_OBJECT(QVResizeTool, QVImageToolBase)
public:
    // The preset widths and heights offered, in menu order.
    static Value defaultPresetSizes();
    // The largest width or height accepted.
    static Value defaultLimitSize() { return Value(3200); }
};

class QVResizeToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    double defaultDockedNumber() const override { return 5.5; }
    Value optionalInfo() const override;
};
