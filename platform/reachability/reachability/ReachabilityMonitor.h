#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "reachability/RouteSocket.h"

namespace reachability {

// Watches whether the machine has a default route through a usable interface, from the kernel's
// routing messages (no packet leaves the machine). One socket and one reader thread per monitor;
// the callbacks run on that thread and only when the bit changes. Every member is safe from any
// thread.
class ReachabilityMonitor : public std::enable_shared_from_this<ReachabilityMonitor> {
public:
    using Callback = std::function<void()>;
    class Subscription;

    // The process's monitor, made on the first call that succeeds; none, with the error, when the
    // socket cannot be made.
    static std::shared_ptr<ReachabilityMonitor> shared(std::error_code& error);
    // A monitor over a socket of the factory (tests); none, with the error, when it makes none.
    static std::shared_ptr<ReachabilityMonitor> make(const RouteSocketFactory& factory,
                                                     std::error_code& error);
    // Stops the reader. Not from inside a callback of this monitor (the reader cannot join itself).
    ~ReachabilityMonitor();
    ReachabilityMonitor(const ReachabilityMonitor&) = delete;
    ReachabilityMonitor& operator=(const ReachabilityMonitor&) = delete;

    // Subscribes the route, link and address groups, takes the first state from a dump and starts
    // the reader. Only the first call does the work; every call returns its result.
    std::error_code startNotifier();

    // False until the notifier has started.
    bool isReachable() const { return m_reachable.load(); }

    // Until the subscription is released (a release waits for a call in progress on another
    // thread, and may be made from inside a callback).
    [[nodiscard]] Subscription subscribe(Callback whenReachable, Callback whenUnreachable);

    class Subscription {
    public:
        Subscription() = default;
        ~Subscription() { release(); }
        Subscription(Subscription&& other) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept;
        void release();

        struct Entry;

    private:
        friend class ReachabilityMonitor;
        explicit Subscription(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
        std::shared_ptr<Entry> m_entry;
    };

private:
    explicit ReachabilityMonitor(std::unique_ptr<RouteSocket> socket);
    // Dumps again first when `changed`.
    void read(bool changed);
    // Dumps links and routes; none when the dump was cut short. Sets `changed` when other
    // messages came in meanwhile.
    std::optional<bool> dump(bool& changed);
    void report(bool reachable);

    std::unique_ptr<RouteSocket> m_socket;
    std::atomic<bool> m_reachable{false};
    std::atomic<bool> m_stopping{false};
    std::uint32_t m_sequence = 0;

    std::mutex m_startMutex;
    std::optional<std::error_code> m_started;
    std::thread m_reader;

    std::mutex m_entriesMutex;
    std::vector<std::weak_ptr<Subscription::Entry>> m_entries;
};

}  // namespace reachability
