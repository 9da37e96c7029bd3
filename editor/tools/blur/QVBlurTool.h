#pragma once

#include "editor/framework/QVImageToolBase.h"

class QVBlurTool : public QVImageToolBase {
    QV_OBJECT(QVBlurTool, QVImageToolBase)
};

class QVBlurToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    Value optionalInfo() const override;
};
