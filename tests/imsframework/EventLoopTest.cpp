/*
 * Drives an event loop from outside: tests post events or register descriptors, let the loop run
 * with processEvents or readQueue, and then look at what the handler recorded. Posting works from
 * any thread and even before initialize, but the handler's records have no lock, so they are read
 * on the thread that runs the loop. Descriptor numbers and limits belong to the whole process,
 * which is why some tests compare them before and after or move to a fresh process.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <numeric>
#include <set>
#include <thread>

#include "imsframework/DaemonBaseImpl.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace {

// The number is the event's place among those of its poster, so order can be checked for each
// poster apart from the others.
struct Numbered final : ImsEvent {
    static constexpr const char* kName = "Numbered";
    Numbered(int from, int nth) : ImsEvent(kName), poster(from), number(nth) {}
    int poster;
    int number;
};

struct Handler final : ImsEventBase {
    explicit Handler(DaemonBase& loop) : ImsEventBase(&loop) {}

    // Touches nothing of the handler but its loop pointer, so posters on other threads do not race
    // with handleEvent.
    bool post(int number, int poster = 0) {
        return mLoop->postToQueue(this, std::make_shared<Numbered>(poster, number));
    }

    void handleEvent(std::shared_ptr<ImsEvent> event) override {
        ++handled;
        if (const auto* numbered = eventAs<Numbered>(event)) {
            numbers[numbered->poster].push_back(numbered->number);
        } else if (const auto* activity = eventAs<ImsSocketEvent>(event)) {
            kinds.push_back(activity->kind);
        }
        if (then) {
            // The action is taken out before it is called, so it runs for one event only, even if
            // it posts more to this handler.
            std::exchange(then, nullptr)();
        }
    }

    using ImsEventBase::postKeepingAlive;

    int handled = 0;
    std::map<int, std::vector<int>> numbers;
    std::vector<ImsSocketEvent::Kind> kinds;
    std::function<void()> then;
};

// dup picks the lowest free number and close frees it again. As RLIMIT_NOFILE is one above the
// highest number allowed, this result as the limit leaves no room for a new descriptor.
int lowestFreeDescriptor() {
    const int fd = dup(STDERR_FILENO);
    close(fd);
    return fd;
}

std::set<int> openSockets() {
    std::set<int> sockets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename());
        struct stat status {};
        // The listing also shows the descriptor that the iterator itself holds on the folder; the
        // socket test leaves it out.
        if (fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode)) {
            sockets.insert(fd);
        }
    }
    return sockets;
}

class EventLoop : public testing::Test {
protected:
    LogCapture log;
    DaemonBaseImpl loop;
    // Declared after the loop it points to, so it is built later and destroyed earlier.
    Handler handler{loop};
};

TEST_F(EventLoop, RunsEventsOfManyThreadsOnceEachAndInTheirPostersOrder) {
    constexpr int kPosters = 8;
    constexpr int kEventsEach = 2000;
    std::vector<std::jthread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
        posters.emplace_back([this, poster] {
            for (int number = 0; number < kEventsEach; ++number) {
                EXPECT_TRUE(handler.post(number, poster));
            }
        });
    }
    ASSERT_TRUE(loop.initialize());  // races with the first posts on purpose
    // Both the count and the handler run on this thread, so a plain int will do. A lost event
    // would leave the count below 16000 and the test waiting here.
    while (handler.handled < kPosters * kEventsEach) {
        loop.processEvents(-1);
    }
    std::vector<int> inOrder(kEventsEach);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    for (int poster = 0; poster < kPosters; ++poster) {
        EXPECT_EQ(handler.numbers[poster], inOrder);
    }
}

TEST_F(EventLoop, RunsEarlyPostsAndWhatTheyPostInItsFirstPass) {
    // Runs inside event 1, when 2 is already queued, so 3 goes behind it; the single pass below
    // has to pick it up as well.
    handler.then = [&] { handler.post(3); };
    EXPECT_TRUE(handler.post(1));
    EXPECT_TRUE(handler.post(2));
    ASSERT_TRUE(loop.initialize());
    loop.processEvents(0);
    EXPECT_EQ(handler.numbers[0], (std::vector{1, 2, 3}));
}

TEST_F(EventLoop, CountsAFullSocketAsSentAndABrokenOneAsFailed) {
    const std::set<int> before = openSockets();
    ASSERT_TRUE(loop.initialize());
    std::vector<int> wakeUpPair;
    // The sockets that initialize opened are those that were not there before; the sets are
    // sorted, as set_difference needs.
    std::ranges::set_difference(openSockets(), before, std::back_inserter(wakeUpPair));
    ASSERT_EQ(wakeUpPair.size(), 2U);
    // Nothing reads the wake-up socket meanwhile, so it fills up. Such a post still counts as
    // sent, since the bytes already waiting will wake the loop.
    for (int number = 0; number < 5000; ++number) {
        ASSERT_TRUE(handler.post(number));
    }
    ASSERT_EQ(shutdown(wakeUpPair[1], SHUT_WR), 0);  // the write end, made after the read end
    // Writing to a socket shut for writing raises SIGPIPE, which would end the process by default;
    // ignored, it leaves the write to fail with an error.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(handler.post(5000));
    signal(SIGPIPE, previous);
    EXPECT_EQ(log.count("postToQueue: Unable to send data [-1]"), 1U);
    loop.processEvents(0);
    // The failed post only missed its wake-up: its event was queued, so 5000 and that one are
    // handled.
    EXPECT_EQ(handler.handled, 5001);
}

TEST_F(EventLoop, SleepsInsteadOfSpinningWhenItsSetUpFailed) {
    runInFreshProcess([&] {
        rlimit usual{};
        getrlimit(RLIMIT_NOFILE, &usual);
        // With no spare descriptor the epoll instance fails; with one, epoll takes it and the
        // socket pair fails.
        for (const rlim_t spare : {0, 1}) {
            const rlimit tight{lowestFreeDescriptor() + spare, usual.rlim_max};
            setrlimit(RLIMIT_NOFILE, &tight);
            const bool initialized = loop.initialize();
            // Put back before the checks, which may need descriptors themselves.
            setrlimit(RLIMIT_NOFILE, &usual);
            EXPECT_FALSE(initialized);
            EXPECT_TRUE(log.contains(spare == 0 ? "unable to create epoll instance" : "unable to create socket pair"));
            EXPECT_FALSE(handler.post(1));  // nothing will run it
            EXPECT_TRUE(log.contains("postToQueue: Unable to send data [-1]"));

            const auto start = std::chrono::steady_clock::now();
            // Without an epoll instance or wake-up socket the wait still has to last its 20 ms;
            // returning at once would make a caller's loop spin.
            loop.processEvents(20);
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
        }
    });
}

TEST_F(EventLoop, ReportsDataThenHangUpToTheFirstHandlerAndClosesTheDescriptor) {
    ASSERT_TRUE(loop.initialize());
    int watched[2];
    int unhandled[2];
    int removed[2];
    for (int* pair : {watched, unhandled, removed}) {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        loop.addFdToListen(pair[0], pair == unhandled ? nullptr : &handler);
    }
    // A second registration is refused and leaves the first handler in place, as the events
    // recorded below show.
    loop.addFdToListen(watched[0], nullptr);
    EXPECT_TRUE(log.contains("already in list"));
    loop.removefd(removed[0]);
    for (int* pair : {watched, unhandled, removed}) {
        close(pair[1]);
    }

    loop.processEvents(0);
    // One pass reports both kinds for the watched descriptor, and the removed one adds nothing.
    EXPECT_EQ(handler.kinds, (std::vector{ImsSocketEvent::Kind::kReadable, ImsSocketEvent::Kind::kClosed}));
    EXPECT_EQ(fcntl(watched[0], F_GETFD), -1);
    EXPECT_EQ(fcntl(unhandled[0], F_GETFD), -1);
    // Closing succeeds because removefd left the descriptor open, so it is still the caller's to
    // close.
    EXPECT_EQ(close(removed[0]), 0);
}

TEST_F(EventLoop, HoldsAHandlerUntilItsEventHasRunOrTheLoopEnds) {
    for (const bool runs : {true, false}) {
        auto ownLoop = std::make_unique<DaemonBaseImpl>();
        auto owned = std::make_shared<Handler>(*ownLoop);
        const std::weak_ptr<Handler> watcher = owned;
        bool ran = false;
        owned->then = [&] { ran = true; };
        owned->postKeepingAlive(owned, std::make_shared<Numbered>(0, 0));
        // From here the queued event's reference is the only one that keeps the handler alive.
        owned.reset();
        EXPECT_FALSE(watcher.expired());
        // Either way the reference must go: after the event has run, or with the loop, which drops
        // the event without running it.
        runs ? ownLoop->readQueue() : ownLoop.reset();
        EXPECT_TRUE(watcher.expired());
        EXPECT_EQ(ran, runs);
    }
}

}  // namespace
