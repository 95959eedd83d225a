/*
 * Plays the kernel's side of a netlink route socket, so that a test can move a ReachabilityMonitor
 * between online and offline. The monitor's requests reach a KernelSocket, which builds the whole
 * answer from the shared Kernel state and queues it for a waiting receive. To switch, the test
 * changes the state and queues an error that makes the monitor ask again. One mutex guards the
 * state and the queue, since the test and the monitor's reader thread both use them.
 */
#include "SwitchableNetwork.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <variant>

namespace analyticstest {

namespace {

using Bytes = std::vector<std::byte>;
// The link and the default route both carry this index; if they differed, the route would point to
// an interface that the dump never listed.
constexpr int kLink = 2;

// Appends a value and pads it to netlink's four-byte alignment, so a one-byte value takes four.
// resize fills the padding with zeros.
template <class T>
void put(Bytes& out, const T& value) {
    // An offset rather than a pointer, because resize may move the buffer.
    const auto at = out.size();
    out.resize(at + NLMSG_ALIGN(sizeof(T)));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

// One message of `type` with its fixed header and the attribute bytes, as the kernel frames it.
template <class Header>
Bytes message(std::uint16_t type, std::uint32_t sequence, const Header& header,
              const Bytes& attributes = {}) {
    Bytes body;
    put(body, header);
    body.insert(body.end(), attributes.begin(), attributes.end());
    Bytes out;
    // The length field covers the header and the body: a body of 4 bytes gives 16 + 4 = 20. The
    // sequence number is that of the request, which lets the reader match the answer to it.
    put(out, nlmsghdr{static_cast<std::uint32_t>(NLMSG_LENGTH(body.size())), type, 0, sequence, 0});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A route attribute with the interface index: a 4-byte attribute header, then the 4-byte index at
// RTA_LENGTH(0), 8 bytes in all.
Bytes outputInterface() {
    Bytes out(RTA_SPACE(sizeof(int)));
    const rtattr header{static_cast<unsigned short>(RTA_LENGTH(sizeof(int))), RTA_OIF};
    const int index = kLink;
    std::memcpy(out.data(), &header, sizeof header);
    std::memcpy(out.data() + RTA_LENGTH(0), &index, sizeof index);
    return out;
}

}  // namespace

// Held by shared pointer in the network object and in each socket, so it lasts as long as its last
// user.
struct SwitchableNetwork::Kernel {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::variant<Bytes, std::error_code>> pending;
    bool online = false;
    bool interrupted = false;

    // Takes no lock itself; the caller must hold the mutex, as send does. The link is always up
    // and only the route depends on online, so an offline route dump consists of the end marker
    // alone.
    Bytes dump(std::uint16_t request, std::uint32_t sequence) const {
        Bytes out;
        if (request == RTM_GETLINK) {
            ifinfomsg link{};
            link.ifi_family = AF_UNSPEC;
            link.ifi_index = kLink;
            link.ifi_flags = IFF_UP | IFF_RUNNING;
            out = message(RTM_NEWLINK, sequence, link);
        } else if (online) {
            rtmsg route{};
            route.rtm_family = AF_INET;
            route.rtm_type = RTN_UNICAST;
            route.rtm_table = RT_TABLE_MAIN;
            out = message(RTM_NEWROUTE, sequence, route, outputInterface());
        }
        // Ends the dump; without this message a reader would go on waiting for more parts.
        const Bytes done = message(NLMSG_DONE, sequence, 0);
        out.insert(out.end(), done.begin(), done.end());
        return out;
    }
};

namespace {

class KernelSocket final : public reachability::RouteSocket {
public:
    explicit KernelSocket(std::shared_ptr<SwitchableNetwork::Kernel> kernel)
        : m_kernel(std::move(kernel)) {}

    std::error_code subscribe(std::uint32_t) override { return {}; }
    std::error_code send(std::span<const std::byte> request) override {
        nlmsghdr header;
        std::memcpy(&header, request.data(), sizeof header);
        std::lock_guard lock(m_kernel->mutex);
        // The answer is fixed at the moment of the request, so a later change of online shows only
        // in the next dump.
        m_kernel->pending.push_back(m_kernel->dump(header.nlmsg_type, header.nlmsg_seq));
        m_kernel->changed.notify_all();
        return {};
    }
    // Blocks until there is an item or an interrupt. The interrupt goes first, even with items
    // still pending, and shows as an empty buffer without an error; as the flag is never cleared,
    // later calls return at once too.
    std::error_code receive(std::vector<std::byte>& into) override {
        std::unique_lock lock(m_kernel->mutex);
        m_kernel->changed.wait(lock,
                               [&] { return m_kernel->interrupted || !m_kernel->pending.empty(); });
        into.clear();
        if (m_kernel->interrupted) {
            return {};
        }
        auto item = std::move(m_kernel->pending.front());
        m_kernel->pending.pop_front();
        if (auto* error = std::get_if<std::error_code>(&item)) {
            return *error;
        }
        into = std::get<Bytes>(std::move(item));
        return {};
    }
    void interrupt() override {
        std::lock_guard lock(m_kernel->mutex);
        m_kernel->interrupted = true;
        m_kernel->changed.notify_all();
    }

private:
    std::shared_ptr<SwitchableNetwork::Kernel> m_kernel;
};

}  // namespace

SwitchableNetwork::SwitchableNetwork(bool online) : m_kernel(std::make_shared<Kernel>()) {
    m_kernel->online = online;
    std::error_code error;
    m_monitor = reachability::ReachabilityMonitor::make(
        [kernel = m_kernel](std::error_code&) { return std::make_unique<KernelSocket>(kernel); },
        error);
    // Besides a failed start, this refuses a monitor whose first dump did not yield the state
    // asked for, so a test never begins from the wrong one.
    if (!m_monitor || m_monitor->startNotifier() || m_monitor->isReachable() != online) {
        throw std::runtime_error("the switchable network's monitor did not start");
    }
}

SwitchableNetwork::~SwitchableNetwork() = default;

void SwitchableNetwork::setOnline(bool online) {
    // Declared before the subscription and therefore destroyed after it, since the callbacks use
    // both of these locals.
    std::mutex mutex;
    std::condition_variable seen;
    auto wake = [&] {
        // Taken so that the notification cannot fall between the waiter's look at the state and
        // its going to sleep, where it would be lost.
        std::lock_guard lock(mutex);
        seen.notify_all();
    };
    // Subscribed before the change, so the report of it cannot be missed.
    auto subscription = m_monitor->subscribe(wake, wake);
    {
        std::lock_guard lock(m_kernel->mutex);
        // Set under the same lock as the error below, so the dump that the error provokes already
        // sees the new state.
        m_kernel->online = online;
        // Lost messages: the monitor can only learn the state from a fresh dump.
        m_kernel->pending.push_back(std::make_error_code(std::errc::no_buffer_space));
        m_kernel->changed.notify_all();
    }
    std::unique_lock lock(mutex);
    // The condition is tested before any waiting, so asking for the state already in force returns
    // at once. The limit turns a monitor that never reacts into an exception instead of a hang.
    if (!seen.wait_for(lock, std::chrono::seconds(20),
                       [&] { return m_monitor->isReachable() == online; })) {
        throw std::runtime_error("the monitor did not see the route change");
    }
}

}  // namespace analyticstest
