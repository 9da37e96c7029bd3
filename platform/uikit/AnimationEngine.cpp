/*
 * Keeps weak references to layers with unfinished animations and checks them at each frame. A tick
 * first gathers what has ended, then sorts it, and calls delegates and didStop blocks last, so
 * those callbacks may add or remove animations without disturbing the walk over the lists. Frames
 * are requested again while something is left to run.
 */
#include "platform/uikit/AnimationEngine.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIKitScheduler.h"

#include <algorithm>
#include <tuple>

namespace qv {

AnimationEngine& AnimationEngine::shared()
{
    // The constructor is private, which std::make_shared can't get past; this local type may use
    // it and has a public constructor of its own.
    struct Instance : AnimationEngine { };
    return PlatformContext::shared().service<AnimationEngine>(
        PlatformService::Animations, nullptr, [] { return std::make_shared<Instance>(); });
}

AnimationEngine::AnimationEngine()
{
    uikit::setFrameHandler([this](double time) { tick(time); });
}

// The frames outlive the engine in the stop order: they must not call into it once it has gone.
AnimationEngine::~AnimationEngine() { uikit::setFrameHandler(nullptr); }

void AnimationEngine::layerDidAddAnimation(CALayer& layer)
{
    auto weak = std::dynamic_pointer_cast<CALayer>(layer.weak_from_this().lock());
    // A layer is listed once however many animations it gains. One that no shared_ptr owns yields
    // null here and is not listed.
    if (weak && std::none_of(m_layers.begin(), m_layers.end(), [&](auto& l) { return l.lock() == weak; }))
        m_layers.push_back(weak);
    uikit::requestFrames();
}

void AnimationEngine::tick(double time)
{
    struct Ended {
        double end;
        uint64_t sequence;
        std::shared_ptr<CAAnimation> animation;
    };
    std::vector<Ended> ended;
    bool running = false;
    // The list is taken over whole and rebuilt during the walk. The clear() guarantees an empty
    // list, since a moved-from vector has no promised contents.
    std::vector<std::weak_ptr<CALayer>> layers = std::move(m_layers);
    m_layers.clear();
    for (auto& weak : layers) {
        auto layer = weak.lock();
        if (!layer)
            continue;
        auto& animations = layer->m_animations;
        for (auto it = animations.begin(); it != animations.end();) {
            double end = it->beginTime + it->animation->activeDuration();
            // An animation that stays on its layer after its end was reported in an earlier tick,
            // so it is passed over and its callbacks don't run twice.
            if (it->reported) {
                ++it;
                continue;
            }
            if (time >= end) {
                it->reported = true;
                // The shared pointer stored here keeps the animation alive for its callbacks after
                // the erase below drops the layer's own reference.
                ended.push_back({ end, it->sequence, it->animation });
                if (it->animation->isRemovedOnCompletion()) {
                    it = animations.erase(it);
                    continue;
                }
            } else {
                running = true;
            }
            ++it;
        }
        // Animations kept after their end still hold the layer on the list only while others run.
        if (std::any_of(animations.begin(), animations.end(), [](auto& r) { return !r.reported; }))
            m_layers.push_back(weak);
    }
    // Layers that gained animations during this tick were appended to m_layers by layerDidAddAnimation.
    std::sort(ended.begin(), ended.end(),
        [](const Ended& a, const Ended& b) { return std::tie(a.end, a.sequence) < std::tie(b.end, b.sequence); });
    // With ends at 1.0 (sequence 7), 1.0 (sequence 5) and 0.9 (sequence 9), the callbacks run for
    // 9, 5, then 7, even if one late frame finds them all.
    for (auto& e : ended) {
        if (e.animation->delegate())
            e.animation->delegate()->animationDidStop(*e.animation, true);
        if (e.animation->didStop)
            e.animation->didStop(true);
    }
    if (running || !m_layers.empty())
        uikit::requestFrames();
}

} // namespace qv
