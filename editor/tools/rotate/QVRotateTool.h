#pragma once

#include "editor/framework/QVImageToolBase.h"

class QVRotateTool : public QVImageToolBase {
    QV_OBJECT(QVRotateTool, QVImageToolBase)
};

class QVRotateToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    Value optionalInfo() const override;
};
