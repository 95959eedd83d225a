// The monitor over a socket whose kernel is scripted: lost and malformed messages.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>

#include "NetlinkMessages.h"
#include "reachability/ReachabilityMonitor.h"

using namespace netlinktest;
using reachability::ReachabilityMonitor;

namespace {

// Both flags are needed for RouteTable to count a link as usable.
constexpr unsigned kUsable = IFF_UP | IFF_RUNNING;

// Answers dumps from its route flag; the test pushes notifications, garbage and errors.
class ScriptedSocket final : public reachability::RouteSocket {
public:
    // State shared by the test and the socket that the monitor owns; the test keeps its own
    // pointer to it. The mutex guards every other field, since the monitor and the test may use
    // them from different threads.
    struct Script {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::variant<Bytes, std::error_code>> incoming;
        bool route = false;
        bool interrupted = false;
        int dumps = 0;

        void push(std::variant<Bytes, std::error_code> item) {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(item));
            changed.notify_all();
        }
        // False means that the count was not reached within 20 seconds.
        bool waitForDumps(int count) {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(20), [&] { return dumps >= count; });
        }
    };

    explicit ScriptedSocket(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    std::error_code subscribe(std::uint32_t) override { return {}; }
    // Plays the kernel: the answer is queued at once as a single datagram, with the request's
    // sequence number on each message and a closing NLMSG_DONE.
    std::error_code send(std::span<const std::byte> request) override {
        nlmsghdr header;
        std::memcpy(&header, request.data(), sizeof header);
        std::lock_guard lock(m_script->mutex);
        Bytes answer;
        if (header.nlmsg_type == RTM_GETLINK) {
            // Interface 2 is also the default of route({}), so the route flag alone decides
            // reachability.
            answer = withSequence(link(2, kUsable), header.nlmsg_seq);
        } else {
            // Only requests other than RTM_GETLINK are counted, so a dump of links and then routes
            // adds one. The answer holds just the end marker while the flag is off.
            ++m_script->dumps;
            if (m_script->route) {
                answer = withSequence(route({}), header.nlmsg_seq);
            }
        }
        const auto end = done(header.nlmsg_seq);
        answer.insert(answer.end(), end.begin(), end.end());
        m_script->incoming.push_back(std::move(answer));
        m_script->changed.notify_all();
        return {};
    }
    std::error_code receive(std::vector<std::byte>& into) override {
        std::unique_lock lock(m_script->mutex);
        m_script->changed.wait(
            lock, [&] { return m_script->interrupted || !m_script->incoming.empty(); });
        into.clear();
        // The interrupt wins over queued items and stays set, so later calls return at once too.
        if (m_script->interrupted) {
            return {};
        }
        auto item = std::move(m_script->incoming.front());
        m_script->incoming.pop_front();
        // A scripted error is returned with `into` already emptied.
        if (auto* error = std::get_if<std::error_code>(&item)) {
            return *error;
        }
        into = std::get<Bytes>(std::move(item));
        return {};
    }
    void interrupt() override {
        std::lock_guard lock(m_script->mutex);
        m_script->interrupted = true;
        m_script->changed.notify_all();
    }

private:
    std::shared_ptr<Script> m_script;
};

TEST(MonitorRecovery, ALostMessageOrGarbageMeansAFreshDumpAndTheMonitorGoesOn) {
    auto script = std::make_shared<ScriptedSocket::Script>();
    std::error_code error;
    auto monitor = ReachabilityMonitor::make(
        [script](std::error_code&) { return std::make_unique<ScriptedSocket>(script); }, error);
    ASSERT_TRUE(monitor);
    // The returned error_code converts to false when there is no error.
    ASSERT_FALSE(monitor->startNotifier());
    EXPECT_FALSE(monitor->isReachable());

    std::mutex mutex;
    std::condition_variable changed;
    int on = 0;
    int off = 0;
    auto subscription = monitor->subscribe(
        [&] {
            std::lock_guard lock(mutex);
            ++on;
            changed.notify_all();
        },
        [&] {
            std::lock_guard lock(mutex);
            ++off;
            changed.notify_all();
        });
    // Compares for equality, so a surplus report makes the wait fail instead of passing unnoticed.
    const auto waitFor = [&](int wantOn, int wantOff) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20),
                                [&] { return on == wantOn && off == wantOff; });
    };

    // The route came while messages were lost: only a fresh dump can tell.
    {
        // The flag is set before the error is pushed, so the dump that follows the error finds the
        // route.
        std::lock_guard lock(script->mutex);
        script->route = true;
    }
    script->push(std::make_error_code(std::errc::no_buffer_space));
    ASSERT_TRUE(waitFor(1, 0));
    EXPECT_TRUE(monitor->isReachable());

    // Malformed datagrams change nothing and stop nothing.
    const int dumps = [&] {
        std::lock_guard lock(script->mutex);
        return script->dumps;
    }();
    // Two bytes are too few for a message header. In the 64-byte datagram the length field reads
    // 0xeeeeeeee, far more than the bytes present.
    script->push(Bytes{std::byte{0xff}, std::byte{0x01}});
    script->push(Bytes(64, std::byte{0xee}));
    // Waiting for one more dump proves that the reader got past the garbage before the route flag
    // is cleared.
    ASSERT_TRUE(script->waitForDumps(dumps + 1));
    {
        std::lock_guard lock(script->mutex);
        script->route = false;
    }
    // The notification announces a route while the scripted kernel no longer has one. The expected
    // "off" report shows that the state comes from the new dump and not from the notification's
    // content.
    script->push(route({}));
    ASSERT_TRUE(waitFor(1, 1));
    EXPECT_FALSE(monitor->isReachable());
}

}  // namespace
