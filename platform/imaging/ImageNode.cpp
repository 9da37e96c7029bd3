#include "platform/imaging/ImageNode.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace qv {

namespace {
constexpr double kCoordinateLimit = double(1 << 29);
}

IntRect IntRect::intersected(const IntRect& o) const
{
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    if (x1 <= x0 || y1 <= y0)
        return {};
    return { x0, y0, x1 - x0, y1 - y0 };
}

IntRect IntRect::united(const IntRect& o) const
{
    if (isEmpty())
        return o;
    if (o.isEmpty())
        return *this;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    int x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
    return { x0, y0, x1 - x0, y1 - y0 };
}

IntRect IntRect::inflated(int dx, int dy) const
{
    if (isEmpty())
        return *this;
    return { x - dx, y - dy, width + 2 * dx, height + 2 * dy };
}

bool IntRect::contains(const IntRect& o) const
{
    return !o.isEmpty() && o.x >= x && o.y >= y && o.maxX() <= maxX() && o.maxY() <= maxY();
}

CGRect IntRect::cgRect() const
{
    if (isEmpty())
        return CGRectZero;
    return CGRectMake(x, y, width, height);
}

IntRect IntRect::enclosing(const CGRect& r)
{
    if (CGRectIsNull(r) || CGRectIsEmpty(r))
        return {};
    CGRect s = CGRectStandardize(r);
    double x0 = std::floor(s.origin.x), y0 = std::floor(s.origin.y);
    double x1 = std::ceil(s.origin.x + s.size.width), y1 = std::ceil(s.origin.y + s.size.height);
    // Also rejects NaN, which fails every comparison.
    if (!(x0 >= -kCoordinateLimit && y0 >= -kCoordinateLimit && x1 <= kCoordinateLimit && y1 <= kCoordinateLimit))
        return {};
    if (!(x1 > x0 && y1 > y0))
        return {};
    return { int(x0), int(y0), int(x1 - x0), int(y1 - y0) };
}

namespace {
// Buffers beyond this size are given back after use rather than kept for the next tile.
constexpr size_t kKeptScratchFloats = size_t(1) << 20;
thread_local std::vector<std::vector<float>> scratchStack;
thread_local size_t scratchDepth = 0;
} // namespace

ScratchFloats::ScratchFloats(size_t count)
{
    if (scratchStack.size() <= scratchDepth)
        scratchStack.resize(scratchDepth + 1);
    auto& buffer = scratchStack[scratchDepth++];
    if (buffer.size() < count)
        buffer.resize(count);
    m_data = buffer.data();
}

ScratchFloats::~ScratchFloats()
{
    auto& buffer = scratchStack[--scratchDepth];
    if (buffer.size() > kKeptScratchFloats)
        std::vector<float>().swap(buffer);
}

std::vector<float> renderRegion(const ImageNode& node, const IntRect& region)
{
    std::vector<float> buffer(size_t(region.area()) * 4);
    if (!region.isEmpty())
        node.render(region, buffer.data());
    return buffer;
}

void clearOutside(float* buffer, const IntRect& region, const IntRect& keep)
{
    const IntRect inside = region.intersected(keep);
    const size_t stride = size_t(region.width) * 4;
    for (int row = 0; row < region.height; ++row) {
        float* line = buffer + size_t(row) * stride;
        int y = region.y + row;
        if (inside.isEmpty() || y < inside.y || y >= inside.maxY()) {
            std::memset(line, 0, stride * sizeof(float));
            continue;
        }
        size_t left = size_t(inside.x - region.x);
        size_t right = size_t(region.maxX() - inside.maxX());
        std::memset(line, 0, left * 4 * sizeof(float));
        std::memset(line + (size_t(region.width) - right) * 4, 0, right * 4 * sizeof(float));
    }
}

namespace {

// The render threads. The caller always works through the items itself and helpers join as they wake, so a render
// never waits for a thread the system has not scheduled yet (on a busy machine a team barrier would), and a call
// from a render thread, nested or not, cannot deadlock.
class RenderPool {
public:
    static RenderPool& shared()
    {
        static RenderPool pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
        return pool;
    }

    explicit RenderPool(unsigned helpers)
    {
        for (unsigned i = 0; i < helpers; ++i)
            m_threads.emplace_back([this] { helperLoop(); });
    }
    ~RenderPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t.join();
    }

    int threadCount() const { return int(m_threads.size()) + 1; }

    void run(int count, const std::function<void(int)>& body)
    {
        auto job = std::make_shared<Job>();
        job->count = count;
        job->body = &body;
        const int helpers = std::min(int(m_threads.size()), count - 1);
        if (helpers > 0) {
            {
                std::lock_guard lock(m_mutex);
                m_jobs.push_back(job);
            }
            for (int i = 0; i < helpers; ++i)
                m_wake.notify_one();
        }
        job->work();
        if (helpers > 0) {
            std::lock_guard lock(m_mutex);
            std::erase(m_jobs, job);
        }
        std::unique_lock lock(job->mutex);
        job->done.wait(lock, [&] { return job->finished == job->count; });
        // Every item has finished, so the body is no longer in use: the first failure goes to the caller.
        if (job->failure)
            std::rethrow_exception(job->failure);
    }

private:
    struct Job {
        std::atomic<int> next { 0 };
        int count { 0 };
        // Touched only while an item is held; the caller waits for every item, so it is alive then.
        const std::function<void(int)>* body { nullptr };
        std::mutex mutex;
        std::condition_variable done;
        int finished { 0 };
        // The first exception an item threw (memory running out, say); the rest of the items are skipped.
        std::exception_ptr failure;
        std::atomic<bool> failed { false };

        void work()
        {
            for (;;) {
                int index = next.fetch_add(1);
                if (index >= count)
                    return;
                std::exception_ptr thrown;
                if (!failed.load(std::memory_order_relaxed)) {
                    try {
                        (*body)(index);
                    } catch (...) {
                        thrown = std::current_exception();
                    }
                }
                std::lock_guard lock(mutex);
                if (thrown && !failure) {
                    failure = thrown;
                    failed = true;
                }
                if (++finished == count)
                    done.notify_all();
            }
        }
    };

    void helperLoop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            auto job = m_jobs.front();
            lock.unlock();
            job->work();
            lock.lock();
            std::erase(m_jobs, job);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping { false };
};

} // namespace

int imagingThreadCount() { return RenderPool::shared().threadCount(); }

void imagingParallelFor(int count, const std::function<void(int)>& body)
{
    if (count <= 0)
        return;
    if (count == 1) {
        body(0);
        return;
    }
    RenderPool::shared().run(count, body);
}

} // namespace qv
