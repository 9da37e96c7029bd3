#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The `quillora` device command in a process of its own, as a person starts it: no display (the host must not
// open a window in a test), its output and errors into a log file.
class HostProcess {
public:
    struct Result {
        // The exit status; 128 + the signal when it was killed; -1 when it never ran.
        int status { -1 };
        std::string output;
    };

    static std::string commandPath();

    HostProcess(const std::vector<std::string>& args, std::string logPath);
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    // Waits for a process that was not waited for.
    ~HostProcess();

    Result wait();

private:
    std::string m_log;
    pid_t m_pid { -1 };
};
