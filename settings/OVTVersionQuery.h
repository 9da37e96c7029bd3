#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

// The installed version of Quillora8 as the settings pane shows it, for the version row and the version cells
// alike: the version itself ("8.0-1"), empty when the package is not installed or the database cannot be read. The
// package tool runs on a thread of its own, never on the main thread or the image worker pool, and the answer
// arrives on the main queue.
class OVTVersionQuery {
public:
    OVTVersionQuery() = default;
    // Waits for a query still running (the package tool has a time limit); its answer is not delivered.
    ~OVTVersionQuery();
    OVTVersionQuery(const OVTVersionQuery&) = delete;
    OVTVersionQuery& operator=(const OVTVersionQuery&) = delete;

    // The text, blocking: for threads that may wait.
    static std::string versionText();

    // Starts a query unless one runs; `arrived` is called on the main queue while this object lives.
    void start(std::function<void(const std::string& version)> arrived);
    bool isRunning() const { return m_running; }

private:
    std::thread m_thread;
    // Shared with the delivery on the main queue, which drops the answer once the query is gone.
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
    bool m_running { false };
};
