#pragma once

class QVEffectBase;

// Told, on the main thread, whenever an effect's controls changed in a way that asks for a new preview.
class QVEffectDelegate {
public:
    virtual ~QVEffectDelegate() = default;
    virtual void effectParameterDidChange(QVEffectBase& effect) = 0;
};
