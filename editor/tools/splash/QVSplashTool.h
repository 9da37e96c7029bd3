#pragma once

#include "editor/framework/QVImageToolBase.h"

class QVSplashTool : public QVImageToolBase {
    QV_OBJECT(QVSplashTool, QVImageToolBase)
};

class QVSplashToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    double defaultDockedNumber() const override;
    Value optionalInfo() const override;
};
