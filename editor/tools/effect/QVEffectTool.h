#pragma once

#include "editor/framework/QVImageToolBase.h"

class QVEffectTool : public QVImageToolBase {
    QV_OBJECT(QVEffectTool, QVImageToolBase)
};

class QVEffectToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    // The nodes of QVEffectBase and its subclasses.
    std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const override;
};
