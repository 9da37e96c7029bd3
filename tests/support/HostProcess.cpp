/*
 * Starts the command in the constructor and collects its exit status and output in wait(). The log
 * file links the two processes: the child writes both of its streams there, and wait() reads the
 * file back after the child has ended.
 */
#include "support/HostProcess.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

std::string HostProcess::commandPath() { return std::string(QV_BINARY_DIR) + "/hosts/quillora"; }

HostProcess::HostProcess(const std::vector<std::string>& args, std::string logPath)
    : m_log(std::move(logPath))
{
    std::vector<std::string> all { commandPath() };
    all.insert(all.end(), args.begin(), args.end());
    // These pointers refer into the strings of `all`, which must stay unchanged until posix_spawn
    // has returned.
    std::vector<char*> argv;
    for (auto& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the open, so both streams share one file offset and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string command = commandPath();
    if (posix_spawn(&m_pid, command.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

HostProcess::~HostProcess()
{
    if (m_pid > 0)
        wait();
}

HostProcess::Result HostProcess::wait()
{
    Result run;
    int status = 0;
    // A child killed by SIGKILL (9) gives 137.
    if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid)
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Marks the child as collected, so the destructor does not wait again; a second wait() gives
    // status -1 with the log's text.
    m_pid = -1;
    std::ifstream in(m_log);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}
