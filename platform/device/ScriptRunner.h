#pragma once

#include "platform/device/DeviceScript.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace qv {

class DeviceDriver;

// Runs a device script through the driver. The whole script is read first, so a bad line stops it before any
// command ran; at run time a text no visible view shows, a point off the screen or a file that cannot be written
// stops it at that line. Screenshots (NAME.png) and dumps (NAME.json) go to the output folder, made when needed.
class ScriptRunner {
public:
    struct Result {
        bool ok { false };
        // "line N: <the line>: <what went wrong>" when not ok.
        std::string message;
        // Commands that ran to the end.
        int commandsRun { 0 };
    };

    ScriptRunner(DeviceDriver& driver, std::string outputFolder)
        : m_driver(driver)
        , m_outputFolder(std::move(outputFolder))
    {
    }
    // Called with each command's line before it runs.
    void setProgressHandler(std::function<void(const ScriptCommand&)> handler) { m_progress = std::move(handler); }

    Result run(std::string_view script);
    // A script file at a host path.
    Result runFile(const std::string& path);

private:
    std::optional<std::string> execute(const ScriptCommand& command);
    // Runs the device a frame at a time until `done` answers true or `seconds` have passed on its clock.
    bool waitUntil(double seconds, const std::function<bool()>& done);
    std::optional<std::string> outputPath(const std::string& name, const char* extension, std::string& path) const;

    DeviceDriver& m_driver;
    std::string m_outputFolder;
    std::function<void(const ScriptCommand&)> m_progress;
    // Deliveries of the notifications the script waits for, counted from the start of the run, and how many of
    // them wait lines have taken.
    std::map<std::string, int> m_delivered;
    std::map<std::string, int> m_taken;
};

} // namespace qv
