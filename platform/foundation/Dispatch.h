#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

// The device's dispatch calls over our run loop and worker pool. The main queue runs blocks on the main run loop;
// every global queue, whatever its priority, is the shared worker pool.
namespace qv {
class DispatchQueue;
}

using dispatch_queue_t = qv::DispatchQueue*;
using dispatch_block_t = std::function<void()>;
// Nanoseconds on the main run loop's clock (manual in tests), or one of the two constants below.
using dispatch_time_t = uint64_t;
using dispatch_once_t = std::once_flag;

constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
constexpr dispatch_time_t DISPATCH_TIME_FOREVER = ~0ull;
constexpr uint64_t NSEC_PER_SEC = 1000000000ull;
constexpr uint64_t NSEC_PER_MSEC = 1000000ull;
constexpr uint64_t NSEC_PER_USEC = 1000ull;
constexpr long DISPATCH_QUEUE_PRIORITY_HIGH = 2;
constexpr long DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;
constexpr long DISPATCH_QUEUE_PRIORITY_LOW = -2;
constexpr long DISPATCH_QUEUE_PRIORITY_BACKGROUND = -32768;

dispatch_queue_t dispatch_get_main_queue();
dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags);
// Any thread. A null queue or block does nothing.
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);
dispatch_time_t dispatch_time(dispatch_time_t when, int64_t deltaNanoseconds);
// The delay is measured on the main run loop's clock, so tests move it with advance().
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block);
void dispatch_once(dispatch_once_t* token, const dispatch_block_t& block);

namespace qv {

class DispatchQueue {
public:
    enum class Kind { Main, Global };
    explicit DispatchQueue(Kind kind)
        : m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }
    void async(dispatch_block_t block) const;

private:
    Kind m_kind;
};

} // namespace qv
