#pragma once

#include "editor/framework/QVImageToolBase.h"

class QVFilterTool : public QVImageToolBase {
    QV_OBJECT(QVFilterTool, QVImageToolBase)
};

class QVFilterToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    // The nodes of QVFilterBase and its subclasses.
    std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const override;
};
