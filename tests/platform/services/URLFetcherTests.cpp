/*
 * Checks URL fetching in three stages: whether an address may be fetched at all, what a served
 * answer turns into, and how a fetch ends when no answer comes. The two tables hold one address or
 * one path per row, and the tests compare the outcome with that row. A local HTTP server plays the
 * far end, counts the requests for each path and can hold an answer back for the timeout and
 * cancel cases.
 */
#include "platform/services/URLFetcher.h"
#include "support/LocalHTTPServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(URLFetcher, FetchesHttpsAnywhereAndPlainHttpOnlyFromThisDevice)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        { "https://ovantrex.example/oVTProfile/info.json", true },
        { "HTTPS://ovantrex.example/", true },
        { "http://127.0.0.1:8080/info.json", true },
        { "http://127.3.2.1/", true },
        { "http://localhost/info.json", true },
        { "http://[::1]:99/", true },
        { "http://ovantrex.example/info.json", false },
        { "http://127.0.0.1.ovantrex.example/", false },
        { "http://localhost.ovantrex.example/", false },
        { "http://128.0.0.1/", false },
        { "ftp://127.0.0.1/info.json", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "127.0.0.1/info.json", false },
        { "https://", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLFetcher::isAllowedAddress(c.url), c.allowed) << c.url;
}

TEST(URLFetcher, OnlyA2xxAnswerWithinTheLimitsIsData)
{
    LocalHTTPServer server;
    ASSERT_NE(server.port(), 0);
    const std::string profile = R"({"products": [], "contact_pages": []})";
    server.serve("/valid", { 200, "application/json", profile });
    server.serve("/html", { 200, "text/html", "<html><body>Sign in</body></html>" });
    server.serve("/error", { 500, "text/plain", "oops" });
    server.serve("/slow", { .hold = true });
    server.serve("/large", { 200, "application/json", std::string(4096, ' ') });
    server.serve("/large-stream", { 200, "application/json", std::string(4096, ' '), false, true });

    struct Case {
        std::string path;
        URLFetcher::Failure failure;
        long status;
        std::string data;
    };
    // A rejected answer keeps its status but hands over no data: /error serves "oops" and still
    // gives an empty body. The sign-in page counts as success, since the content type is not
    // judged here.
    const Case cases[] = {
        { "/valid", URLFetcher::Failure::None, 200, profile },
        { "/html", URLFetcher::Failure::None, 200, "<html><body>Sign in</body></html>" },
        { "/missing", URLFetcher::Failure::HTTPStatus, 404, "" },
        { "/error", URLFetcher::Failure::HTTPStatus, 500, "" },
        { "/slow", URLFetcher::Failure::TimedOut, 0, "" },
        { "/large", URLFetcher::Failure::TooLarge, 200, "" },
        { "/large-stream", URLFetcher::Failure::TooLarge, 200, "" },
    };
    // The 4096-byte bodies are four times the limit, while the short ones fit well inside 1024.
    const URLFetcher::Limits limits { .timeoutSeconds = 0.5, .maximumBytes = 1024 };
    for (const auto& c : cases) {
        const auto result = URLFetcher::fetch(server.url(c.path), limits);
        EXPECT_EQ(result.failure, c.failure) << c.path;
        EXPECT_EQ(result.statusCode, c.status) << c.path;
        EXPECT_EQ(std::string(result.data.begin(), result.data.end()), c.data) << c.path;
        // One request per path means that a failed fetch, even a timed-out one, is not tried
        // again.
        EXPECT_EQ(server.requests(c.path), 1) << c.path;
        EXPECT_EQ(result.ok(), c.failure == URLFetcher::Failure::None) << c.path;
        EXPECT_NE(URLFetcher::describe(result), "") << c.path;
    }
    EXPECT_EQ(URLFetcher::describe(URLFetcher::fetch(server.url("/missing"), limits)), "the server answered 404");
}

TEST(URLFetcher, RefusedAddressesAreNeverRequestedAndClosedPortsAreUnreachable)
{
    EXPECT_EQ(URLFetcher::fetch("http://ovantrex.example/info.json", {}).failure, URLFetcher::Failure::RefusedAddress);
    EXPECT_EQ(URLFetcher::fetch("file:///etc/hostname", {}).failure, URLFetcher::Failure::RefusedAddress);
    int port = 0;
    {
        // The inner block ends the server before the fetch, so the port is a real one that has
        // just lost its listener.
        LocalHTTPServer gone;
        port = gone.port();
    }
    const auto result = URLFetcher::fetch("http://127.0.0.1:" + std::to_string(port) + "/", { .timeoutSeconds = 5 });
    EXPECT_EQ(result.failure, URLFetcher::Failure::Unreachable);
}

TEST(URLFetcher, ACancelEndsAWaitingFetch)
{
    LocalHTTPServer server;
    server.serve("/slow", { .hold = true });
    std::atomic<bool> cancel { false };
    std::thread canceller([&] {
        // Cancelling only after the server has seen the request makes sure that a waiting fetch is
        // interrupted, not one yet to start.
        while (server.requests("/slow") == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancel = true;
    });
    // With 600 seconds allowed, a timeout cannot be what ends this fetch.
    const auto result = URLFetcher::fetch(server.url("/slow"), { .timeoutSeconds = 600 }, &cancel);
    // The thread uses the server and the flag by reference, so it must end before they go out of
    // scope.
    canceller.join();
    EXPECT_EQ(result.failure, URLFetcher::Failure::Cancelled);
}

} // namespace
