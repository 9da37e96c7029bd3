/*
 * Answers HTTP requests on a thread of its own: run() accepts a connection, handle() reads the
 * request header, looks up the path and replies, and run() closes the connection before it accepts
 * another. The test's thread and the server's share the answers and the request counts under
 * m_mutex. A pipe wakes the server for shutdown: its byte is never read, so every later poll sees
 * it too and the thread can be joined.
 */
#include "support/LocalHTTPServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void sendAll(int connection, const std::string& bytes)
{
    // One send may take just part of the bytes, so the loop goes on from where the last one
    // stopped.
    size_t sent = 0;
    while (sent < bytes.size()) {
        // With MSG_NOSIGNAL a client that has hung up gives an error here instead of a SIGPIPE,
        // which would end the test process.
        const ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

const char* reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

LocalHTTPServer::LocalHTTPServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero for bind, which makes the system choose a free one; getsockname then
    // writes the chosen port into the same struct.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    // Reached when every call above succeeded. The thread starts last because run() uses both the
    // listener and the pipe.
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

LocalHTTPServer::~LocalHTTPServer()
{
    m_stopping = true;
    if (m_wake[1] >= 0)
        (void)::write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    // Closed after the join, since the thread polls these descriptors until it ends.
    for (int fd : { m_listener, m_wake[0], m_wake[1] })
        if (fd >= 0)
            ::close(fd);
}

std::string LocalHTTPServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LocalHTTPServer::serve(const std::string& path, Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

int LocalHTTPServer::requests(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_requests.find(path);
    return it == m_requests.end() ? 0 : it->second;
}

void LocalHTTPServer::run()
{
    while (!m_stopping) {
        pollfd ready[2] { { m_listener, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        if (::poll(ready, 2, -1) < 0)
            continue;
        if (ready[1].revents)
            return;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        handle(connection);
        ::close(connection);
    }
}

void LocalHTTPServer::handle(int connection)
{
    std::string request;
    char buffer[4096];
    // The header may arrive in pieces, so reading goes on until its blank line or until 64 KiB are
    // held. A request body is not waited for.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd ready[2] { { connection, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        if (::poll(ready, 2, -1) < 0 || ready[1].revents)
            return;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, size_t(n));
    }
    // The path lies between the first two spaces: in "GET /a HTTP/1.1" they are at 3 and 6, which
    // gives "/a". A query string stays part of it, and a line without two spaces gives an empty
    // path.
    const size_t start = request.find(' ');
    const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    const std::string path = end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
    Answer answer { 404, "text/html", "<html><body>Not Found</body></html>" };
    {
        // The answer is copied under the lock and sent after it is released, so a held or slow
        // connection does not block serve() or requests(). Counting comes before sending, so a
        // client that has its reply is already counted.
        std::lock_guard lock(m_mutex);
        ++m_requests[path];
        if (auto it = m_answers.find(path); it != m_answers.end())
            answer = it->second;
    }
    if (answer.hold) {
        // Until the client hangs up or the server stops.
        for (;;) {
            pollfd ready[2] { { connection, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
            if (::poll(ready, 2, -1) < 0 || ready[1].revents)
                return;
            if (::recv(connection, buffer, sizeof buffer, 0) <= 0)
                return;
        }
    }
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status)
        + "\r\nContent-Type: " + answer.contentType + "\r\nConnection: close\r\n";
    // Without a length, the client learns where the body ends from run() closing the connection.
    if (!answer.stream)
        head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    sendAll(connection, head + "\r\n");
    sendAll(connection, answer.body);
}
