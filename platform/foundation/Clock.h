#pragma once

#include <atomic>

namespace qv {

// The time source of the main run loop, in seconds on a monotonic scale. Hosts use the real clock; tests use a
// manual one that moves only when told to, so timing never makes a test flaky.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual bool isManual() const { return false; }
};

class RealClock final : public Clock {
public:
    double now() const override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0)
        : m_now(start)
    {
    }
    double now() const override { return m_now.load(); }
    bool isManual() const override { return true; }
    void set(double time) { m_now.store(time); }

private:
    std::atomic<double> m_now { 0 };
};

} // namespace qv
