#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A small HTTP server on 127.0.0.1 that a test runs in a thread of its own, serving fixed answers by path, one
// connection at a time. A "hold" answer sends nothing and keeps the connection open until the client gives up or
// the server stops, for clients' time limits; a "stream" answer sends its body without a length and closes.
class LocalHTTPServer {
public:
    struct Answer {
        int status { 200 };
        std::string contentType { "application/json" };
        std::string body {};
        bool hold { false };
        bool stream { false };
    };

    // Listens on an ephemeral port at once; port() is 0 when that failed.
    LocalHTTPServer();
    ~LocalHTTPServer();
    LocalHTTPServer(const LocalHTTPServer&) = delete;
    LocalHTTPServer& operator=(const LocalHTTPServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;
    // Unknown paths answer 404.
    void serve(const std::string& path, Answer answer);
    // Requests received for the path so far.
    int requests(const std::string& path) const;

private:
    void run();
    void handle(int connection);

    int m_listener { -1 };
    int m_wake[2] { -1, -1 };
    int m_port { 0 };
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::map<std::string, int> m_requests;
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};
