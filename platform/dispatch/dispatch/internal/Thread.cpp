/*
 * Tells which queue a thread runs from two sources: one process-wide GUI thread id, asked first,
 * and a thread-local identity that becomeWorker() fills in. Tasks also run through here, so that
 * an escaping exception ends in fail().
 */
#include "dispatch/internal/Thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "dispatch/MainQueue.h"

namespace dispatch::internal {

namespace {

constexpr std::size_t kThreadNameBytes = 15;

std::atomic<pid_t> g_guiThread{0};

struct Identity {
    // Points at the caller's string, which must outlive every lookup on this thread.
    const std::string* label = nullptr;
    Queue* queue = nullptr;
    std::string fallback;
};

pid_t threadId() {
    // The id of a thread does not change, so the system call is made once per thread.
    thread_local const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    return tid;
}

Identity& identity() {
    thread_local Identity self;
    return self;
}

}  // namespace

void becomeWorker(const std::string& label, Queue* queue) {
    identity().label = &label;
    identity().queue = queue;
    ::pthread_setname_np(::pthread_self(), threadName(label).c_str());
}

std::string threadName(const std::string& label) {
    if (label.size() <= kThreadNameBytes) {
        return label;
    }
    // Index 15 is the first byte to be cut. With 14 ASCII letters and a two-byte character, byte
    // 15 is a continuation byte, so the end moves to 14 and the whole character goes.
    std::size_t end = kThreadNameBytes;
    // Back off over continuation bytes (10xxxxxx) so a character is never split.
    while (end > 0 && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) {
        --end;
    }
    return label.substr(0, end);
}

void becomeGuiThread() {
    g_guiThread.store(threadId(), std::memory_order_release);
}

void runTask(const std::string& label, const Task& task) noexcept {
    try {
        task();
    } catch (const std::exception& e) {
        fail("an exception escaped a task on queue \"" + label + "\": " + e.what());
    } catch (...) {
        fail("an exception escaped a task on queue \"" + label + "\"");
    }
}

void fail(const std::string& message) noexcept {
    std::fprintf(stderr, "dispatch: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace dispatch::internal

namespace dispatch {

bool isMainThread() {
    const pid_t gui = internal::g_guiThread.load(std::memory_order_acquire);
    // Until a GUI thread is recorded the id is 0; on Linux the first thread's id equals the
    // process id, which stands in for it.
    return internal::threadId() == (gui != 0 ? gui : ::getpid());
}

Queue* currentQueue() {
    if (isMainThread()) {
        return &main();
    }
    return internal::identity().queue;
}

const std::string& currentQueueLabel() {
    if (isMainThread()) {
        return main().label();
    }
    auto& self = internal::identity();
    if (self.label != nullptr) {
        return *self.label;
    }
    if (self.fallback.empty()) {
        // Built once and kept in thread-local storage, so the returned reference stays valid while
        // the thread lives.
        self.fallback = "thread-" + std::to_string(internal::threadId());
    }
    return self.fallback;
}

}  // namespace dispatch
