/*
 * Asks the package tool for one package's version through a child process whose standard output
 * comes back over a pipe. The name is checked and lowercased before anything is started; the
 * output is then read under one deadline and one size cap, the child is reaped, and the text is
 * returned only if it has the shape of a version. Failures all end in nullopt, so a caller can't
 * tell a package that isn't installed from a query that failed.
 */
#include "settings/OVTPackageVersion.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/UniqueFd.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace qv {

namespace {

constexpr const char* kPackageTool = "/usr/bin/dpkg-query";

// Package names are letters, digits and + - . ; the database keeps them in lower case and matches the name asked
// for as it is given, so the query asks in lower case too.
std::optional<std::string> databaseName(const std::string& package)
{
    // The first character must be a letter or digit, so a name such as "-W" can't reach the tool
    // as an option.
    if (package.empty() || package.size() > 200 || !std::isalnum(static_cast<unsigned char>(package.front())))
        return std::nullopt;
    std::string name;
    for (unsigned char c : package) {
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
        name.push_back(static_cast<char>(std::tolower(c)));
    }
    return name;
}

// An epoch, an upstream version and a revision: digits, letters and . + ~ - : only.
bool isVersion(const std::string& text)
{
    if (text.empty() || text.size() > 128 || !std::isdigit(static_cast<unsigned char>(text.front())))
        return false;
    for (unsigned char c : text) {
        if (!std::isalnum(c) && c != '.' && c != '+' && c != '~' && c != '-' && c != ':')
            return false;
    }
    return true;
}

// Waits for the child, killing it first when it is still running.
int reap(pid_t child, bool kill)
{
    if (kill)
        ::kill(child, SIGKILL);
    int status = 0;
    // A signal can interrupt the wait, so EINTR retries; giving up there would leave the child a
    // zombie.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

} // namespace

std::optional<std::string> installedPackageVersion(const std::string& package)
{
    const auto name = databaseName(package);
    const auto admin = DevicePaths::resolve("/var/lib/dpkg");
    if (!name || !admin)
        return std::nullopt;

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    UniqueFd readEnd(pipeFds[0]);
    UniqueFd writeEnd(pipeFds[1]);

    std::vector<std::string> args { kPackageTool, "--admindir=" + *admin, "-W", "-f=${Version}", *name };
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay alive and unchanged until the spawn.
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, kPackageTool, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to close before reading, or the pipe would never
    // report its end and each query would run into the deadline.
    writeEnd.reset();
    if (spawned != 0)
        return std::nullopt;

    std::string output;
    bool overrun = false;
    // One fixed deadline covers the whole read, so output that trickles in can't extend it.
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kPackageQueryTimeoutSeconds));
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            overrun = true;
            break;
        }
        pollfd ready { readEnd.get(), POLLIN, 0 };
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            overrun = true;
            break;
        }
        char buffer[512];
        const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, static_cast<size_t>(got));
        // Exactly 4096 bytes still pass; one more discards the whole answer and has the child
        // killed.
        if (output.size() > kPackageQueryOutputCap) {
            overrun = true;
            break;
        }
    }
    const int status = reap(child, overrun);
    if (overrun || status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    // "8.0-1\n" becomes "8.0-1"; leading space stays and fails isVersion, which wants a digit
    // first.
    while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back())))
        output.pop_back();
    if (!isVersion(output))
        return std::nullopt;
    return output;
}

} // namespace qv
