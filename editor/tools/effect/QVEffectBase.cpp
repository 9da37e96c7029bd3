#include "editor/tools/effect/QVEffectBase.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageToolBase.h"

#include <array>

std::optional<std::string> QVEffectBaseClass::defaultIconImagePath() const
{
    return std::string(kQVEditorBundlePath) + "/QVEffectTool/" + name() + ".png";
}

double QVEffectBaseClass::defaultDockedNumber() const
{
    static constexpr std::array<const char*, 8> kEffects { "QVEffectBase", "QVSpotEffect", "QVHueEffect",
        "QVHighlightShadowEffect", "QVBloomEffect", "QVGloomEffect", "QVPosterizeEffect", "QVPixellateEffect" };
    for (size_t i = 0; i < kEffects.size(); ++i) {
        if (name() == kEffects[i])
            return static_cast<double>(i);
    }
    return kQVNotFoundDockedNumber;
}

std::string QVEffectBaseClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVEffectBase_DefaultTitle", "None");
}
