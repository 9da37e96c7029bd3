#pragma once

#include "editor/framework/QVImageToolBase.h"

class QVAdjustmentTool : public QVImageToolBase {
    QV_OBJECT(QVAdjustmentTool, QVImageToolBase)
};

class QVAdjustmentToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    Value optionalInfo() const override;
};
