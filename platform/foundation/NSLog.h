#pragma once

#include <mutex>
#include <string>
#include <vector>

// One line to stderr, tagged with the process name and id. The format is a fixed string of the caller's own;
// texts from bundles or settings are arguments, never the format.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace qv {

// Logs an already formatted line (no printf interpretation).
void logLine(const std::string& line);

// While alive, every logged line is also kept here, so tests can assert on what was logged. Captures nest: each
// live capture sees every line logged during its lifetime. Thread-safe.
class LogCapture {
public:
    // A silent capture keeps stderr quiet while it is alive (expected noise in tests).
    explicit LogCapture(bool silent = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // True when some captured line contains the text.
    bool contains(const std::string& text) const;

    bool isSilent() const { return m_silent; }
    void append(const std::string& line);

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    bool m_silent { false };
};

} // namespace qv
