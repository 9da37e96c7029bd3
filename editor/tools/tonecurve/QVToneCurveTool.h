#pragma once

#include "editor/framework/QVImageToolBase.h"

class QVToneCurveTool : public QVImageToolBase {
    QV_OBJECT(QVToneCurveTool, QVImageToolBase)
};

class QVToneCurveToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    Value optionalInfo() const override;
};
