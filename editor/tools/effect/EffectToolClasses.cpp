/*
 * Makes the effect classes known to the runtime, once per process. Simultaneous callers wait until
 * the first has finished, so each returns with registration done.
 */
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

void qvRegisterEffectToolClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        // The effect root has to exist before its subclasses. If it is null nothing is registered,
        // and because the once flag is then spent, a later call does not try again.
        Class root = QVEffectBase::staticClass();
        if (!root)
            return;
        runtime.registerClass<QVSpotCircle>();
        runtime.registerClass<QVSpotEffect, QVSpotEffectClass>();
        runtime.registerClass<QVHueEffect, QVHueEffectClass>();
        runtime.registerClass<QVHighlightShadowEffect, QVHighlightShadowEffectClass>();
        runtime.registerClass<QVBloomEffect, QVBloomEffectClass>();
        runtime.registerClass<QVGloomEffect, QVGloomEffectClass>();
        runtime.registerClass<QVPosterizeEffect, QVPosterizeEffectClass>();
        runtime.registerClass<QVPixellateEffect, QVPixellateEffectClass>();
    });
}
