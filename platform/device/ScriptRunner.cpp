#include "platform/device/ScriptRunner.h"

#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv {

namespace {
constexpr size_t kMaximumScriptBytes = 4 * 1024 * 1024;
}

ScriptRunner::Result ScriptRunner::run(std::string_view script)
{
    Result result;
    auto parsed = DeviceScript::parse(script);
    if (parsed.error) {
        result.message = parsed.error->describe();
        return result;
    }
    for (const auto& command : parsed.commands) {
        if (m_progress)
            m_progress(command);
        if (auto failure = execute(command)) {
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
    std::error_code ec;
    std::filesystem::create_directories(m_outputFolder, ec);
    if (!std::filesystem::is_directory(m_outputFolder, ec))
        return "cannot make the output folder " + m_outputFolder;
    std::string file = name;
    if (!file.ends_with(extension))
        file += extension;
    path = (std::filesystem::path(m_outputFolder) / file).string();
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::execute(const ScriptCommand& command)
{
    using Kind = ScriptCommand::Kind;
    Device& device = m_driver.device();
    const auto& n = command.numbers;
    CGSize screen = device.screenSize();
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
        if (!m_driver.findFirstText(command.text))
            return "no visible view shows \"" + command.text + "\"";
        return std::nullopt;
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
    return std::string("unknown command");
}

} // namespace qv
