#include "editor/tools/filter/QVFilterTool.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/tools/filter/QVFilterBase.h"

std::string QVFilterToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVFilterTool_DefaultTitle", "Filter");
}

bool QVFilterToolClass::isAvailable() const { return systemVersion() >= 5.0; }

std::vector<std::shared_ptr<QVImageToolInfo>> QVFilterToolClass::subtools() const
{
    return QVImageToolInfo::toolsWithToolClass(QVFilterBase::staticClass());
}
