#pragma once

#include "editor/tools/effect/QVGlowEffect.h"

// Screens a soft glow of the image over it.
class QVBloomEffect : public QVGlowEffect {
    QV_OBJECT(QVBloomEffect, QVEffectBase)
public:
    static constexpr const char* kFilterName = "CIBloom";

protected:
    const char* filterName() const override { return kFilterName; }
};

class QVBloomEffectClass : public QVGlowEffectClass {
public:
    std::string defaultTitle() const override;
};
