/*
 * Supplies the bloom effect's title through the theme's localized string lookup.
 */
#include "editor/tools/effect/QVBloomEffect.h"

#include "editor/framework/QVImageEditorTheme.h"

std::string QVBloomEffectClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVBloomEffect_DefaultTitle", "Bloom");
}
