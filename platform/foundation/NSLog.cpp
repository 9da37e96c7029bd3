/*
 * Turns each log call into one line, offers it to every live capture and writes it to stderr
 * unless one of them is silent. NSLog does the printf work and passes the result to logLine, which
 * walks the capture list held by the Logging service. A LogCapture joins that list when
 * constructed and leaves it when destroyed, under the same mutex that logLine takes.
 */
#include "platform/foundation/NSLog.h"

#include "platform/foundation/PlatformContext.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace qv {
namespace {

struct LogSinks {
    std::mutex mutex;
    // Not owned: each capture removes its own pointer in its destructor.
    std::vector<LogCapture*> captures;
};

LogSinks& sinks() { return PlatformContext::shared().service<LogSinks>(PlatformService::Logging); }

std::string processTag()
{
    static const std::string tag = [] {
        std::string name = "process";
        if (FILE* file = std::fopen("/proc/self/comm", "r")) {
            char buffer[64] = {};
            if (std::fgets(buffer, sizeof buffer, file)) {
                name = buffer;
                while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                    name.pop_back();
            }
            std::fclose(file);
        }
        return name + "[" + std::to_string(::getpid()) + "]";
    }();
    return tag;
}

} // namespace

void logLine(const std::string& line)
{
    auto& state = sinks();
    // Held across the whole loop, so no capture can finish its destructor while it is being
    // appended to. The order is this mutex first, then the capture's own.
    std::lock_guard lock(state.mutex);
    bool silent = false;
    for (LogCapture* capture : state.captures) {
        capture->append(line);
        silent = silent || capture->isSilent();
    }
    if (!silent) {
        std::string out = processTag() + " " + line + "\n";
        std::fwrite(out.data(), 1, out.size(), stderr);
    }
}

LogCapture::LogCapture(bool silent)
    : m_silent(silent)
{
    auto& state = sinks();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
}

LogCapture::~LogCapture()
{
    auto& state = sinks();
    std::lock_guard lock(state.mutex);
    std::erase(state.captures, this);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::contains(const std::string& text) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(
        m_lines.begin(), m_lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

void LogCapture::append(const std::string& line)
{
    std::lock_guard lock(m_mutex);
    m_lines.push_back(line);
}

} // namespace qv

void NSLog(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass consumes its list, so it gets a copy and args stays fresh for the writing
    // pass.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        // One byte more for the terminator: "abc" measures 3, is written into 4 and cut back to 3.
        line.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(length));
    }
    va_end(args);
    // One log call is one line: embedded newlines would let a logged text forge extra lines.
    std::replace(line.begin(), line.end(), '\n', ' ');
    qv::logLine(line);
}
