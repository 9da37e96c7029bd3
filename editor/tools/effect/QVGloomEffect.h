#pragma once

#include "editor/tools/effect/QVGlowEffect.h"

// Darkens the image with a soft glow of itself.
class QVGloomEffect : public QVGlowEffect {
    QV_OBJECT(QVGloomEffect, QVEffectBase)
public:
    static constexpr const char* kFilterName = "CIGloom";

protected:
    const char* filterName() const override { return kFilterName; }
};

class QVGloomEffectClass : public QVGlowEffectClass {
public:
    std::string defaultTitle() const override;
};
