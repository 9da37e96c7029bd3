#pragma once

#include "editor/framework/QVImageToolBase.h"

class QVDrawTool : public QVImageToolBase {
    QV_OBJECT(QVDrawTool, QVImageToolBase)
};

class QVDrawToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    double defaultDockedNumber() const override;
    Value optionalInfo() const override;
};
