#include "editor/tools/effect/EffectToolClasses.h"

#include "editor/tools/effect/QVBloomEffect.h"
#include "editor/tools/effect/QVGloomEffect.h"
#include "editor/tools/effect/QVHighlightShadowEffect.h"
#include "editor/tools/effect/QVHueEffect.h"
#include "editor/tools/effect/QVPixellateEffect.h"
#include "editor/tools/effect/QVPosterizeEffect.h"
#include "editor/tools/effect/QVSpotCircle.h"
#include "editor/tools/effect/QVSpotEffect.h"
#include "platform/runtime/ObjCRuntime.h"

#include <mutex>

namespace {

template<class Effect, class Meta> void registerEffect(const char* name, Class superclass)
{
    ObjCRuntime::shared().registerClass<Effect, Meta>(name, superclass);
}

} // namespace

void qvRegisterEffectToolClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Class root = QVEffectBase::staticClass();
        if (!root)
            return;
        ObjCRuntime::shared().registerClass<QVSpotCircle>("QVSpotCircle", UIView::staticClass());
        registerEffect<QVSpotEffect, QVSpotEffectClass>("QVSpotEffect", root);
        registerEffect<QVHueEffect, QVHueEffectClass>("QVHueEffect", root);
        registerEffect<QVHighlightShadowEffect, QVHighlightShadowEffectClass>("QVHighlightShadowEffect", root);
        registerEffect<QVBloomEffect, QVBloomEffectClass>("QVBloomEffect", root);
        registerEffect<QVGloomEffect, QVGloomEffectClass>("QVGloomEffect", root);
        registerEffect<QVPosterizeEffect, QVPosterizeEffectClass>("QVPosterizeEffect", root);
        registerEffect<QVPixellateEffect, QVPixellateEffectClass>("QVPixellateEffect", root);
    });
}
