#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qv {

// Every process-wide service, in the order they start: each may use the services listed before it, so those start
// first and stop after it. A service starts on its first use; stop() ends them from the last of this list to the
// first. Two things lie outside it and live for the process: the class runtime below everything (classes and their
// method tables are registered once per process), and the device root, which hosts and temporary test roots set and
// which must outlive every service: a path resolved after it was lost would reach the machine's own folders.
enum class PlatformService : uint8_t {
    // foundation
    Logging,
    DeviceSettings,
    RunLoop,
    // Compute tasks hand saves to the blocking threads: those stop after them.
    BlockingPool,
    WorkerPool,
    NotificationCenter,
    DarwinNotify,
    Bundles,
    // graphics
    Fonts,
    // uikit: the device's state first, then what hands out frames and events, then what shows on screen
    Screen,
    Device,
    Application,
    Frames,
    Animations,
    AnimationBlocks,
    Gestures,
    ControlActions,
    Appearance,
    BarGlyphs,
    Pasteboard,
    ActivityProviders,
    DocumentProviders,
    Keyboard,
    FirstResponder,
    Windows,
    Transitions,
    Alerts,
    ActionSheets,
    // device
    ViewTextSources,
    // the editor library
    EditorTextInput,
};

inline constexpr size_t kPlatformServiceCount = size_t(PlatformService::EditorTextInput) + 1;

// The one owner of the process's services. Code reaches a service through its own accessor (RunLoop::main(),
// UIApplication::sharedApplication(), ...), which answers the instance held here.
class PlatformContext {
public:
    // Never destroyed: a service is destroyed by stop() or not at all, never by a static destructor while a window
    // or a worker may still use it.
    static PlatformContext& shared();

    PlatformContext() = default;
    ~PlatformContext();
    PlatformContext(const PlatformContext&) = delete;
    PlatformContext& operator=(const PlatformContext&) = delete;

    // The service in `which`, made with `make` (or default-constructed) on first use. `reset`, when given, puts it
    // back to its start state for the next test.
    template<class T> T& service(PlatformService which, void (*reset)(T&) = nullptr)
    {
        return service<T>(which, reset, [] { return std::make_shared<T>(); });
    }
    template<class T, class Make> T& service(PlatformService which, void (*reset)(T&), Make make)
    {
        if (void* running = m_slots[size_t(which)].instance.load(std::memory_order_acquire))
            return *static_cast<T*>(running);
        Reset erased;
        if (reset)
            erased = [reset](void* instance) { reset(*static_cast<T*>(instance)); };
        auto made = [&make]() -> std::shared_ptr<void> { return std::shared_ptr<T>(make()); };
        return *static_cast<T*>(start(which, made, std::move(erased)));
    }
    // For accessors that hand out a shared object: the context holds the one strong reference of its own.
    template<class T> std::shared_ptr<T> sharedObject(PlatformService which, void (*reset)(T&) = nullptr)
    {
        return service<Shared<T>>(which, reset ? &Shared<T>::resetThrough : nullptr, [reset] {
            auto shared = std::make_shared<Shared<T>>();
            shared->reset = reset;
            return shared;
        }).object;
    }

    bool isRunning(PlatformService which) const;
    // The running services in the order they started.
    std::vector<PlatformService> runningServices() const;

    // Ends every running service, the last of the start order first. Hosts call it on a clean exit. A service used
    // again afterwards starts afresh; a second stop() with nothing running does nothing.
    void stop();
    // Puts every running service that can be reset back to its start state, the last of the start order first.
    // Services keep their instances (and the worker pool its threads), so references stay valid.
    void resetForTesting();

private:
    template<class T> struct Shared {
        static void resetThrough(Shared& shared)
        {
            if (shared.reset && shared.object)
                shared.reset(*shared.object);
        }
        std::shared_ptr<T> object { std::make_shared<T>() };
        void (*reset)(T&) { nullptr };
    };
    using Reset = std::function<void(void*)>;
    struct Slot {
        std::atomic<void*> instance { nullptr };
        std::shared_ptr<void> owner;
        Reset reset;
    };

    void* start(PlatformService which, const std::function<std::shared_ptr<void>()>& make, Reset reset);
    std::shared_ptr<void> take(size_t index);

    // Recursive: a service starting uses the services before it, which may start on that first use.
    mutable std::recursive_mutex m_mutex;
    std::array<Slot, kPlatformServiceCount> m_slots {};
    std::vector<PlatformService> m_started;
};

} // namespace qv
