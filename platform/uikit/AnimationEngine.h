#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CALayer;

namespace qv {

// Ends animations when the clock passes their end: removes them from their layers and tells their delegates,
// in the order of their end times (then the order they were added). Main thread only.
class AnimationEngine {
public:
    static AnimationEngine& shared();
    ~AnimationEngine();
    AnimationEngine(const AnimationEngine&) = delete;
    AnimationEngine& operator=(const AnimationEngine&) = delete;

    void layerDidAddAnimation(CALayer& layer);
    // Runs at every frame: finishes what has ended by `time`.
    void tick(double time);
    uint64_t nextSequence() { return ++m_sequence; }

private:
    AnimationEngine();
    std::vector<std::weak_ptr<CALayer>> m_layers;
    uint64_t m_sequence { 0 };
};

} // namespace qv
