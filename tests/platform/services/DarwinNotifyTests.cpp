/*
 * Checks that a notification posted by name reaches its observers through socket files in a folder
 * under the device root. Some tests use the transport alone, with a recorder that collects the
 * delivered names; others put it behind the shared notification center and post through the
 * center. Delivery waits for the main run loop, so the tests look at the results both before and
 * after running it. One test starts this same binary again as a child, which posts one name and
 * exits.
 */
#include "ServicesTestSupport.h"

#include "platform/foundation/CFNotificationCenter.h"
#include "platform/foundation/Files.h"
#include "platform/services/SocketNotifyTransport.h"

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using qv::SocketNotifyTransport;

class DarwinNotifyTest : public ServicesTest {
protected:
    void TearDown() override
    {
        // The center is shared by the whole process, so a transport left in it would carry over
        // into the next test.
        qv::DarwinNotifyCenter::shared().setTransport(nullptr);
        ServicesTest::TearDown();
    }
    // The returned function holds a reference to the vector, so the vector has to outlive the
    // transport. The tests declare it first, as locals are destroyed in reverse order.
    SocketNotifyTransport::Deliver recorder(std::vector<std::string>& into)
    {
        return [&into](const std::string& name) { into.push_back(name); };
    }
};

TEST_F(DarwinNotifyTest, PostReachesEveryObservingPartyOfItsNameOnTheRunLoop)
{
    std::vector<std::string> first;
    std::vector<std::string> second;
    // Two transports in one process stand for two separate parties that meet in the same folder.
    SocketNotifyTransport one(std::string(SocketNotifyTransport::kDefaultFolder), recorder(first));
    SocketNotifyTransport two(std::string(SocketNotifyTransport::kDefaultFolder), recorder(second));
    one.startObserving("com.test.shared");
    two.startObserving("com.test.shared");
    two.startObserving("com.test.only-two");

    EXPECT_TRUE(one.send("com.test.only-two"));
    EXPECT_TRUE(two.send("com.test.shared"));
    // A valid name that nobody observes still counts as sent: the result says that the post went
    // out, not that someone heard it.
    EXPECT_TRUE(one.send("com.test.nobody"));
    EXPECT_TRUE(first.empty()) << "nothing is delivered inside a post";

    qv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(first, (std::vector<std::string> { "com.test.shared" }));
    // The second party gets its names in the order they were posted, and it hears its own post of
    // the shared name as well.
    EXPECT_EQ(second, (std::vector<std::string> { "com.test.only-two", "com.test.shared" }));
}

TEST_F(DarwinNotifyTest, NamesAreValidatedBeforeSending)
{
    SocketNotifyTransport transport;
    // The length limit is tested on both sides: exactly kMaxNameLength passes and one more is
    // refused. The row with the zero byte states its length of 8, because a string built from the
    // literal alone would end at the zero and hold just "nul".
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        { "com.ovantrex.Quillora8Prefs.preferences-changed", true },
        { std::string(SocketNotifyTransport::kMaxNameLength, 'n'), true },
        { std::string(SocketNotifyTransport::kMaxNameLength + 1, 'n'), false },
        { "", false },
        { "with space", false },
        { "tab\there", false },
        { std::string("nul\0byte", 8), false },
        { "caf\xc3\xa9", false },
    };
    for (const auto& item : cases) {
        // Sending has to agree with the check in each row, although nothing observes these names.
        EXPECT_EQ(SocketNotifyTransport::isValidName(item.name), item.valid) << item.name;
        EXPECT_EQ(transport.send(item.name), item.valid) << item.name;
    }
}

TEST_F(DarwinNotifyTest, SocketsOfEndedProcessesAreRemovedAndOtherFilesKept)
{
    ASSERT_TRUE(qv::createDirectory("/var/run/notify", true));
    const std::string stale = real("/var/run/notify/999999-1.sock");
    {
        // A transport removes its socket file when it stops observing, so the leftover has to be
        // made with plain socket calls.
        int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd); // gone without unlinking, as a crashed process leaves it
    }
    // An ordinary file with the same ending as a socket: the cleanup must not go by the ending
    // alone.
    put("/var/run/notify/notes.sock", { 'x' });

    SocketNotifyTransport transport;
    // Sending is what sets off the cleanup here. It succeeds even though the one socket in the
    // folder has no listener.
    EXPECT_TRUE(transport.send("com.test.ping"));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(real("/var/run/notify/notes.sock")));
}

TEST_F(DarwinNotifyTest, AFolderLinkedOutOfTheRootIsNeitherListenedInNorPostedTo)
{
    TempDeviceRoot outside({ .deviceRoot = false });
    ASSERT_TRUE(qv::createDirectory("/var/run", true));
    // The notify folder itself is the link, so paths below it look as if they were inside the root
    // while the files would land outside.
    ASSERT_EQ(::symlink(outside.path().c_str(), real("/var/run/notify").c_str()), 0);
    // A socket outside that a post must not reach.
    const std::string foreign = outside.real("/1-1.sock");
    // Non-blocking, so that the recv below returns at once with an error when nothing has arrived
    // instead of hanging the test.
    UniqueFd receiver(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", foreign.c_str());
    ASSERT_EQ(::bind(*receiver, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    std::vector<std::string> received;
    SocketNotifyTransport transport(std::string(SocketNotifyTransport::kDefaultFolder), recorder(received));
    transport.startObserving("com.example.changed");
    // The empty path shows that no socket was opened for observing. The send reports false, unlike
    // a post that merely finds no observer.
    EXPECT_TRUE(transport.socketPath().empty());
    EXPECT_FALSE(transport.send("com.example.changed"));
    char buffer[64];
    EXPECT_LT(::recv(*receiver, buffer, sizeof buffer, 0), 0) << "the post reached a socket outside the root";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(outside.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> { "1-1.sock" }) << "no socket of ours was made outside";
}

TEST_F(DarwinNotifyTest, CenterObserversAddedBeforeTheLoopRunsGetThePostOnceAndStopCleansUp)
{
    qv::useCrossProcessDarwinNotify();
    int calls = 0;
    auto callback
        = [&calls](qv::DarwinNotifyCenter*, void*, const std::string&, const void* object, const void* userInfo) {
              ++calls;
              // The post below passes a payload as both object and user info, yet the observer
              // must see null for each: the name is all that gets across.
              EXPECT_EQ(object, nullptr);
              EXPECT_EQ(userInfo, nullptr);
          };
    auto* center = CFNotificationCenterGetDarwinNotifyCenter();
    // The address of the counter serves as the observer's identity, and the removal further down
    // has to pass the same one.
    CFNotificationCenterAddObserver(
        center, &calls, callback, "com.test.changed", nullptr, CFNotificationSuspensionBehaviorCoalesce);
    // The socket exists as soon as the observer is added. If it were opened on the loop's first
    // run, a post made before that would be lost.
    ASSERT_EQ(qv::contentsOfDirectory("/var/run/notify").size(), 1u);

    int payload = 7;
    CFNotificationCenterPostNotification(center, "com.test.changed", &payload, &payload, true);
    EXPECT_EQ(calls, 0);
    qv::RunLoop::main().runUntilIdle();
    // One call, not two: the post must not arrive both directly and by way of the socket.
    EXPECT_EQ(calls, 1);

    CFNotificationCenterRemoveEveryObserver(center, &calls);
    // Removing the observer takes the socket file away too, and the post that follows leaves the
    // count at 1.
    EXPECT_TRUE(qv::contentsOfDirectory("/var/run/notify").empty());
    CFNotificationCenterPostNotification(center, "com.test.changed", nullptr, nullptr, true);
    qv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(DarwinNotifyTest, DeepDeviceRootsStillReachTheirSockets)
{
    // The two long folder names add 122 characters with their slashes, which is already more than
    // the 108 bytes a Unix socket address holds on Linux.
    const std::string deep = m_root.path() + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    std::filesystem::create_directories(deep);
    DevicePaths::setRoot(deep);
    std::vector<std::string> received;
    SocketNotifyTransport transport(std::string(SocketNotifyTransport::kDefaultFolder), recorder(received));
    transport.startObserving("com.test.deep");
    // Makes sure the path really is too long for a socket address; with a shorter one the test
    // would pass without reaching the case.
    ASSERT_GT(transport.socketPath().size(), sizeof(sockaddr_un {}.sun_path));
    EXPECT_TRUE(transport.send("com.test.deep"));
    qv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(received, (std::vector<std::string> { "com.test.deep" }));
}

TEST_F(DarwinNotifyTest, PostFromAnotherProcessReachesThisProcessesObserver)
{
    qv::useCrossProcessDarwinNotify();
    std::vector<std::string> received;
    qv::DarwinNotifyCenter::shared().addObserver(
        this, [&](auto*, void*, const std::string& name, const void*, const void*) { received.push_back(name); },
        "com.test.from-child");

    char self[4096];
    // readlink does not end its result with a zero, so one byte is kept free and the zero is
    // written by hand.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = 0;
    // A copy is extended so that this process's own environment stays as it was. The pointers in
    // envp are taken after the last string has been added, because a growing vector moves its
    // strings.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    environment.push_back("QV_NOTIFY_CHILD_ROOT=" + m_root.path());
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // Limits the child to its single test; without the filter it would run the whole suite, this
    // test included.
    std::string filter = "--gtest_filter=NotifyChild.PostsOneNotification";
    char* argv[] = { self, filter.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waiting for the child's exit means the post is already sent when the loop runs, so no sleep
    // is needed. Exit code 0 also says that the child's own expectation held.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_TRUE(received.empty());
    qv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(received, (std::vector<std::string> { "com.test.from-child" }));
    // The observer's block refers to a local vector, so it has to go before the test returns.
    qv::DarwinNotifyCenter::shared().removeObserver(this, {});
}

// Runs only as the child of the test above, in its own process.
TEST(NotifyChild, PostsOneNotification)
{
    const char* root = std::getenv("QV_NOTIFY_CHILD_ROOT");
    if (!root)
        GTEST_SKIP() << "only run by DarwinNotifyTest";
    // Takes over the parent's device root, so that both processes use the same notify folder.
    DevicePaths::setRoot(root);
    SocketNotifyTransport transport;
    EXPECT_TRUE(transport.send("com.test.from-child"));
}

} // namespace
