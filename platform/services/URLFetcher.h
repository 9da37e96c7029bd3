#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Downloads one address into memory with limits, for small documents an app refreshes (a profile, a list).
// Only https is fetched from the network; plain http only from this device itself (the loopback addresses and
// "localhost"), where tests and local tools serve. Redirects are not followed, and anything but a 2xx answer is a
// failure. The call blocks until the answer is in, the time limit passes or the caller cancels: run it on a thread
// of its own, never on the main thread or the image worker pool.
class URLFetcher {
public:
    struct Limits {
        double timeoutSeconds { 15 };
        size_t maximumBytes { 1024 * 1024 };
    };

    enum class Failure { None, RefusedAddress, Unreachable, TimedOut, TooLarge, HTTPStatus, Cancelled, Other };

    struct Result {
        Failure failure { Failure::Other };
        // The HTTP status, 0 when none arrived.
        long statusCode { 0 };
        // The body of a 2xx answer; empty on failure.
        std::vector<uint8_t> data;
        bool ok() const { return failure == Failure::None; }
    };

    static bool isAllowedAddress(const std::string& url);
    // Setting `cancel` (from any thread) ends a running fetch soon with Failure::Cancelled.
    static Result fetch(const std::string& url, const Limits& limits, const std::atomic<bool>* cancel = nullptr);
    // A short sentence about a failure, for people ("the server answered 404").
    static std::string describe(const Result& result);
};
