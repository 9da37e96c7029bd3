#include "editor/tools/effect/QVEffectTool.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/tools/effect/QVEffectBase.h"

std::string QVEffectToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVEffectTool_DefaultTitle", "Effect");
}

bool QVEffectToolClass::isAvailable() const { return systemVersion() >= 5.0; }

std::vector<std::shared_ptr<QVImageToolInfo>> QVEffectToolClass::subtools() const
{
    return QVImageToolInfo::toolsWithToolClass(QVEffectBase::staticClass());
}
