/*
 * Looks up the gloom effect's title by key, passing "Gloom" along with it.
 */
#include "editor/tools/effect/QVGloomEffect.h"

#include "editor/framework/QVImageEditorTheme.h"

std::string QVGloomEffectClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVGloomEffect_DefaultTitle", "Gloom");
}
