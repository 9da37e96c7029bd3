#pragma once

#include "editor/framework/QVImageToolBase.h"

class QVTextTool : public QVImageToolBase {
    QV_OBJECT(QVTextTool, QVImageToolBase)
};

class QVTextToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    double defaultDockedNumber() const override;
    Value optionalInfo() const override;
};
