/*
 * Keeps one reachability bit up to date by asking the kernel for its links and routes afresh when
 * a message arrives, not by applying single changes. startNotifier() joins the groups, takes the
 * first dump on the caller's thread and then starts the reader; from there read() waits, dump()
 * rebuilds the table and report() calls the subscribers if the bit flipped. Dumps run on one
 * thread at a time, first the starter and then the reader, so the sequence number needs no lock.
 */
#include "reachability/ReachabilityMonitor.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstring>

#include "reachability/RouteTable.h"

namespace reachability {

// Shared by a Subscription, which owns it, and the monitor's list, which holds it weakly, so
// dropping the subscription is enough to be forgotten.
struct ReachabilityMonitor::Subscription::Entry {
    // Held while a callback runs, so a release waits for it; recursive for a release from inside.
    std::recursive_mutex mutex;
    bool active = true;
    Callback whenReachable;
    Callback whenUnreachable;
};

namespace {

constexpr std::uint32_t kGroups =
    RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;

std::vector<std::byte> dumpRequest(std::uint16_t type, std::uint32_t sequence) {
    struct {
        nlmsghdr header;
        rtmsg body;
    } request{};
    // The 16-byte header and the 12-byte body make 28 bytes. AF_UNSPEC asks for routes of every
    // address family.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    request.body.rtm_family = AF_UNSPEC;
    std::vector<std::byte> bytes(request.header.nlmsg_len);
    std::memcpy(bytes.data(), &request, bytes.size());
    return bytes;
}

}  // namespace

std::shared_ptr<ReachabilityMonitor> ReachabilityMonitor::shared(std::error_code& error) {
    static std::mutex mutex;
    // Never destroyed: the reader serves the whole run.
    static std::shared_ptr<ReachabilityMonitor>* monitor = nullptr;
    std::lock_guard lock(mutex);
    if (monitor == nullptr) {
        auto made = make(openNetlinkRouteSocket, error);
        if (!made) {
            return nullptr;
        }
        monitor = new std::shared_ptr<ReachabilityMonitor>(std::move(made));
    }
    error.clear();
    return *monitor;
}

std::shared_ptr<ReachabilityMonitor> ReachabilityMonitor::make(const RouteSocketFactory& factory,
                                                               std::error_code& error) {
    error.clear();
    auto socket = factory(error);
    if (!socket) {
        if (!error) {
            error = std::make_error_code(std::errc::not_supported);
        }
        return nullptr;
    }
    return std::shared_ptr<ReachabilityMonitor>(new ReachabilityMonitor(std::move(socket)));
}

ReachabilityMonitor::ReachabilityMonitor(std::unique_ptr<RouteSocket> socket)
    : m_socket(std::move(socket)) {}

ReachabilityMonitor::~ReachabilityMonitor() {
    // Set before the interrupt, as the woken reader learns only from this flag that it should end.
    m_stopping.store(true);
    m_socket->interrupt();
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

std::error_code ReachabilityMonitor::startNotifier() {
    std::lock_guard lock(m_startMutex);
    // A failed result is kept as well, so later calls return the same error without a new try.
    if (m_started) {
        return *m_started;
    }
    // Joined before the dump, so a change during it is queued and not missed.
    std::error_code error = m_socket->subscribe(kGroups);
    if (!error) {
        bool changed = false;
        std::optional<bool> first;
        // Lost messages during the first dump only mean another one.
        for (int tries = 0; !first && tries < 8 && !m_stopping.load(); ++tries) {
            first = dump(changed);
        }
        // Stored without report(): subscribers get no call for the first state.
        m_reachable.store(first.value_or(false));
        // `!first` covers a failed send, which leaves `changed` alone.
        m_reader = std::thread([this, again = changed || !first] { read(again); });
    }
    m_started = error;
    return error;
}

std::optional<bool> ReachabilityMonitor::dump(bool& changed) {
    RouteTable table;
    std::vector<std::byte> datagram;
    for (const std::uint16_t type : {std::uint16_t(RTM_GETLINK), std::uint16_t(RTM_GETROUTE)}) {
        const std::uint32_t sequence = ++m_sequence;
        if (m_socket->send(dumpRequest(type, sequence))) {
            return std::nullopt;
        }
        bool done = false;
        while (!done) {
            const auto error = m_socket->receive(datagram);
            if (m_stopping.load() || error) {
                // ENOBUFS may have taken part of the dump: the caller dumps again.
                changed = true;
                return std::nullopt;
            }
            forEachMessage(datagram, [&](std::span<const std::byte> message) {
                nlmsghdr header;
                std::memcpy(&header, message.data(), sizeof header);
                // Not an answer to this request: a notification, or a leftover of a dump that was
                // cut short. It is not applied, but asks for another dump.
                if (header.nlmsg_seq != sequence) {
                    changed = true;
                } else if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) {
                    done = true;
                } else {
                    table.apply(message);
                }
            });
        }
    }
    return table.reachable();
}

void ReachabilityMonitor::read(bool changed) {
    std::vector<std::byte> datagram;
    while (!m_stopping.load()) {
        if (changed) {
            // Cleared before the dump, which sets it again for messages that come in meanwhile. Of
            // three queued messages, the first leads here, the dump skips the other two and sets
            // the flag, and a second dump settles the state.
            changed = false;
            if (const auto reachable = dump(changed)) {
                report(*reachable);
            }
            continue;
        }
        const auto error = m_socket->receive(datagram);
        if (m_stopping.load()) {
            return;
        }
        // Any message, or a lost one (ENOBUFS), may change the bit: a fresh dump decides.
        changed = error || !datagram.empty();
    }
}

void ReachabilityMonitor::report(bool reachable) {
    if (m_reachable.exchange(reachable) == reachable) {
        return;
    }
    // Strong references, called after the list's lock is dropped: a callback may subscribe, and
    // one that releases its own subscription does not destroy the entry that is running.
    std::vector<std::shared_ptr<Subscription::Entry>> entries;
    {
        std::lock_guard lock(m_entriesMutex);
        std::erase_if(m_entries, [](const auto& entry) { return entry.expired(); });
        for (const auto& weak : m_entries) {
            if (auto entry = weak.lock()) {
                entries.push_back(std::move(entry));
            }
        }
    }
    for (const auto& entry : entries) {
        std::lock_guard lock(entry->mutex);
        const auto& callback = reachable ? entry->whenReachable : entry->whenUnreachable;
        if (entry->active && callback) {
            callback();
        }
    }
}

// Does not call back with the current state. Subscribing first and reading isReachable() after
// misses no change, as report() stores the bit before it copies the list.
ReachabilityMonitor::Subscription ReachabilityMonitor::subscribe(Callback whenReachable,
                                                                 Callback whenUnreachable) {
    auto entry = std::make_shared<Subscription::Entry>();
    entry->whenReachable = std::move(whenReachable);
    entry->whenUnreachable = std::move(whenUnreachable);
    std::lock_guard lock(m_entriesMutex);
    m_entries.push_back(entry);
    return Subscription(std::move(entry));
}

ReachabilityMonitor::Subscription& ReachabilityMonitor::Subscription::operator=(
    Subscription&& other) noexcept {
    if (this != &other) {
        release();
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

void ReachabilityMonitor::Subscription::release() {
    if (!m_entry) {
        return;
    }
    {
        // The lock ends before the reset, which may destroy the mutex.
        std::lock_guard lock(m_entry->mutex);
        m_entry->active = false;
    }
    m_entry.reset();
}

}  // namespace reachability
