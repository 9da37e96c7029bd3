#include "platform/foundation/PlatformContext.h"

#include <algorithm>
#include <utility>

namespace qv {
namespace {

// A service's destructor may use a service after it in the order (a view going away unregisters from the animation
// engine), which then starts again; a few sweeps end those too without looping for ever on one that keeps coming back.
constexpr int kStopSweeps = 4;

} // namespace

PlatformContext& PlatformContext::shared()
{
    static auto* context = new PlatformContext; // never destroyed: see the header
    return *context;
}

PlatformContext::~PlatformContext() { stop(); }

void* PlatformContext::start(PlatformService which, const std::function<std::shared_ptr<void>()>& make, Reset reset)
{
    std::lock_guard lock(m_mutex);
    Slot& slot = m_slots[size_t(which)];
    if (void* running = slot.instance.load(std::memory_order_acquire))
        return running;
    std::shared_ptr<void> owner = make();
    void* instance = owner.get();
    slot.owner = std::move(owner);
    slot.reset = std::move(reset);
    m_started.push_back(which);
    slot.instance.store(instance, std::memory_order_release);
    return instance;
}

bool PlatformContext::isRunning(PlatformService which) const
{
    return m_slots[size_t(which)].instance.load(std::memory_order_acquire) != nullptr;
}

std::vector<PlatformService> PlatformContext::runningServices() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

std::shared_ptr<void> PlatformContext::take(size_t index)
{
    std::lock_guard lock(m_mutex);
    Slot& slot = m_slots[index];
    slot.instance.store(nullptr, std::memory_order_release);
    slot.reset = nullptr;
    std::erase(m_started, PlatformService(index));
    return std::exchange(slot.owner, nullptr);
}

void PlatformContext::stop()
{
    for (int sweep = 0; sweep < kStopSweeps; ++sweep) {
        bool stopped = false;
        for (size_t index = kPlatformServiceCount; index-- > 0;) {
            // Destroyed outside the lock: its destructor may reach the services before it.
            if (auto owner = take(index)) {
                owner.reset();
                stopped = true;
            }
        }
        if (!stopped)
            return;
    }
}

void PlatformContext::resetForTesting()
{
    std::vector<std::pair<void*, Reset>> resets;
    {
        std::lock_guard lock(m_mutex);
        for (size_t index = kPlatformServiceCount; index-- > 0;) {
            Slot& slot = m_slots[index];
            if (slot.owner && slot.reset)
                resets.emplace_back(slot.owner.get(), slot.reset);
        }
    }
    // Outside the lock: a reset may let go of views whose destructors reach other services.
    for (auto& [instance, reset] : resets)
        reset(instance);
}

} // namespace qv
