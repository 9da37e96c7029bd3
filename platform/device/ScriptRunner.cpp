/*
 * Executes a parsed device script one command at a time and stops at the first that fails. Each
 * command answers nothing on success or a reason, which run() joins to the command's line. The
 * commands that wait for a condition share waitUntil(), which measures time on the device's clock
 * and tests the condition between frames. Notification waits compare two counters per name, one
 * raised by the observers and one by the waits themselves, so the observers must be in place
 * before the first command runs.
 */
#include "platform/device/ScriptRunner.h"

#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DarwinNotifyCenter.h"
#include "platform/foundation/RunLoop.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv {

namespace {

constexpr size_t kMaximumScriptBytes = 4 * 1024 * 1024;

std::string secondsText(double seconds)
{
    std::ostringstream text;
    text << seconds << (seconds == 1 ? " second" : " seconds");
    return text.str();
}

} // namespace

ScriptRunner::Result ScriptRunner::run(std::string_view script)
{
    Result result;
    auto parsed = DeviceScript::parse(script);
    if (parsed.error) {
        result.message = parsed.error->describe();
        return result;
    }
    // Observed from the start, so a notification that arrives before its wait line is not missed.
    m_delivered.clear();
    // Counts left from an earlier run would otherwise distort the comparison in the notification
    // waits.
    m_taken.clear();
    for (const auto& command : parsed.commands) {
        // Several waits for one name share a single observer; a second one would count each
        // delivery twice.
        if (command.kind != ScriptCommand::Kind::WaitNotification || m_delivered.contains(command.text))
            continue;
        m_delivered[command.text] = 0;
        DarwinNotifyCenter::shared().addObserver(
            this,
            [this](
                DarwinNotifyCenter*, void*, const std::string& name, const void*, const void*) { ++m_delivered[name]; },
            command.text);
    }
    // The callbacks hold `this`, so they are removed on every way out of the run, including the
    // early return when a command fails.
    struct StopObserving {
        const void* observer;
        ~StopObserving() { DarwinNotifyCenter::shared().removeObserver(observer, {}); }
    } stopObserving { this };

    for (const auto& command : parsed.commands) {
        if (m_progress)
            m_progress(command);
        if (auto failure = execute(command)) {
            // The failing command is not counted: when the third of five fails, commandsRun is 2.
            result.message = ScriptError { command.line, command.source, *failure }.describe();
            return result;
        }
        ++result.commandsRun;
    }
    result.ok = true;
    return result;
}

ScriptRunner::Result ScriptRunner::runFile(const std::string& path)
{
    Result result;
    std::error_code ec;
    // The size is checked before reading, so an oversized file is never pulled into memory.
    // Passing an error code makes a missing file a result instead of an exception.
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        result.message = "cannot read the script " + path;
        return result;
    }
    if (size > kMaximumScriptBytes) {
        result.message = "the script " + path + " is too large";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that could not be opened leaves the stream failed without being at its end.
    if (!in && !in.eof()) {
        result.message = "cannot read the script " + path;
        return result;
    }
    return run(text.str());
}

std::optional<std::string> ScriptRunner::outputPath(
    const std::string& name, const char* extension, std::string& path) const
{
    if (m_outputFolder.empty())
        return std::string("no output folder was given for screenshots and dumps");
    // The outcome of making the folder is judged by the check below, so a folder that already
    // exists is fine.
    std::error_code ec;
    std::filesystem::create_directories(m_outputFolder, ec);
    if (!std::filesystem::is_directory(m_outputFolder, ec))
        return "cannot make the output folder " + m_outputFolder;
    // The extension is added only when absent: for ".png", both "home" and "home.png" give
    // "home.png". The caller's path is set only on success.
    std::string file = name;
    if (!file.ends_with(extension))
        file += extension;
    path = (std::filesystem::path(m_outputFolder) / file).string();
    return std::nullopt;
}

// Numbers are read by position without a length check, so the parser must have supplied as many as
// the kind needs: five for a drag, four for a pinch or rotation, one for a wait.
std::optional<std::string> ScriptRunner::execute(const ScriptCommand& command)
{
    using Kind = ScriptCommand::Kind;
    Device& device = m_driver.device();
    const auto& n = command.numbers;
    CGSize screen = device.screenSize();
    // The edges count as on the screen: at a width of 320, x = 320 passes and 320.5 does not.
    auto offScreen = [&](double x, double y) { return x < 0 || y < 0 || x > screen.width || y > screen.height; };
    const std::string offScreenMessage = "the point lies off the screen (" + std::to_string(int(screen.width)) + " x "
        + std::to_string(int(screen.height)) + " points)";
    std::string error;
    switch (command.kind) {
    case Kind::TapText:
        if (!m_driver.tapText(command.text, &error))
            return error;
        return std::nullopt;
    case Kind::TapPoint:
        if (offScreen(n[0], n[1]))
            return offScreenMessage;
        m_driver.tap({ n[0], n[1] });
        return std::nullopt;
    case Kind::Drag:
        // Both ends are checked before the gesture starts, so a bad end point does not leave a
        // half-done drag.
        if (offScreen(n[0], n[1]) || offScreen(n[2], n[3]))
            return offScreenMessage;
        m_driver.drag({ n[0], n[1] }, { n[2], n[3] }, n[4]);
        return std::nullopt;
    case Kind::Pinch:
    case Kind::Rotate:
        if (offScreen(n[0], n[1]))
            return offScreenMessage;
        if (command.kind == Kind::Pinch)
            m_driver.pinch({ n[0], n[1] }, n[2], n[3]);
        else
            m_driver.rotate({ n[0], n[1] }, n[2], n[3]);
        return std::nullopt;
    case Kind::Type:
        if (!m_driver.type(command.text, &error))
            return error;
        return std::nullopt;
    case Kind::Wait:
        m_driver.wait(n[0]);
        return std::nullopt;
    case Kind::Expect:
        // Looks once, at the present state; WaitText is the command that lets the device run until
        // the text shows.
        if (!m_driver.findFirstText(command.text))
            return "no visible view shows \"" + command.text + "\"";
        return std::nullopt;
    case Kind::WaitText:
        if (!waitUntil(n[0], [&] { return m_driver.findFirstText(command.text).has_value(); }))
            return "no visible view showed \"" + command.text + "\" within " + secondsText(n[0]);
        return std::nullopt;
    case Kind::WaitNotification:
        // Comparing counts lets each wait use up one delivery. After two deliveries, two waits
        // pass at once and a third needs a new one.
        if (!waitUntil(n[0], [&] { return m_delivered[command.text] > m_taken[command.text]; }))
            return "\"" + command.text + "\" was not delivered within " + secondsText(n[0]);
        ++m_taken[command.text];
        return std::nullopt;
    case Kind::WaitIdle: {
        // Kept outside the test so that the last answer is still there for the timeout message.
        std::optional<std::string> busy;
        const bool manualClock = device.usesManualClock();
        auto idle = [&] {
            // On a manual clock, work on the pool takes no device time: it is finished before the clock moves on.
            if (manualClock)
                RunLoop::main().runUntilSettled();
            busy = device.pendingWork();
            return !busy;
        };
        if (!waitUntil(n[0], idle))
            return "the device was still busy after " + secondsText(n[0]) + ": " + busy.value_or("");
        return std::nullopt;
    }
    case Kind::Screenshot: {
        std::string path;
        if (auto failure = outputPath(command.text, ".png", path))
            return failure;
        if (!device.saveScreenshot(path, &error))
            return error;
        return std::nullopt;
    }
    case Kind::Dump: {
        std::string path;
        if (auto failure = outputPath(command.text, ".json", path))
            return failure;
        if (!writeHostFileAtomically(path, m_driver.dumpTree() + "\n", &error))
            return error;
        return std::nullopt;
    }
    }
    // Reached only for a kind the switch does not handle, as each case returns.
    return std::string("unknown command");
}

bool ScriptRunner::waitUntil(double seconds, const std::function<bool()>& done)
{
    Device& device = m_driver.device();
    device.runUntilIdle();
    // The deadline is taken after the device has settled, so that first run does not use up the
    // allowed time.
    const double deadline = device.now() + seconds;
    // The condition comes before the deadline: with 0 seconds it is still tested once, and one
    // that turns true on the last frame counts. Since time moves in whole frames, a wait may end
    // up to a frame late.
    while (!done()) {
        if (device.now() >= deadline)
            return false;
        device.advance(RunLoop::kFrameInterval);
    }
    return true;
}

} // namespace qv
