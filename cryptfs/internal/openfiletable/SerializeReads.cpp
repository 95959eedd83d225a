/*
 * Passes reads from many threads to one event loop, which releases them singly. Wait leaves a
 * pointer to its submission in m_input and sleeps; eventLoop moves it into a slot, later pops it,
 * sets released and sleeps until Done brings m_wg back to 0. All sides share m_mutex and the one
 * m_cv, so changes are announced with notify_all and waits test a predicate. A read that was let
 * through must call Done, or the loop releases no other.
 */
#include "internal/openfiletable/SerializeReads.h"

#include "internal/tlog/Log.h"

namespace cryptfs::openfiletable {

serializer::serializer(std::chrono::microseconds quiet) : m_quiet(quiet) {
    m_loop = std::thread([this] { eventLoop(); });
}

serializer::~serializer() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    m_loop.join();
}

void serializer::Wait(int64_t offset, int size) {
    // Lives on this thread's stack while m_input or a slot points to it. The loop clears that
    // pointer before it sets released, and follows none of them once m_stop is set.
    submission s{offset, size};
    std::unique_lock lock(m_mutex);
    // The input takes one submission at a time, and only when the event loop takes it.
    m_cv.wait(lock, [&] { return m_stop || m_input == nullptr; });
    if (m_stop) {
        return;
    }
    m_input = &s;
    m_cv.notify_all();
    m_cv.wait(lock, [&] { return m_stop || s.released; });
}

void serializer::Done() {
    std::lock_guard lock(m_mutex);
    m_wg--;
    m_cv.notify_all();
}

void serializer::QuietNow() {
    std::lock_guard lock(m_mutex);
    m_quietNow = true;
    m_cv.notify_all();
}

size_t serializer::Stored() {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (submission* s : m_q) {
        n += s != nullptr;
    }
    return n;
}

serializer::submission* serializer::takeInput() {
    submission* s = m_input;
    m_input = nullptr;
    m_cv.notify_all();
    return s;
}

// Fills the first free slot and counts those left: with 8 taken it leaves one and returns false,
// with 9 taken it returns true. The loop then releases a read at once, so the next push finds
// room.
bool serializer::push(submission* s) {
    bool stored = false;
    size_t empty = 0;
    for (submission*& slot : m_q) {
        if (slot == nullptr) {
            if (!stored) {
                slot = s;
                stored = true;
            } else {
                empty++;
            }
        }
    }
    if (!stored) {
        tlog::Fatal("BUG: unhandled queue overflow");
    }
    return empty == 0;
}

serializer::submission* serializer::pop() {
    submission** lowest = nullptr;
    for (submission*& slot : m_q) {
        // The strict comparison lets the earlier slot win between equal offsets.
        if (slot != nullptr && (lowest == nullptr || slot->offset < (*lowest)->offset)) {
            lowest = &slot;
        }
    }
    if (lowest == nullptr) {
        return nullptr;
    }
    submission* s = *lowest;
    *lowest = nullptr;
    return s;
}

bool serializer::unblockOne(std::unique_lock<std::mutex>& lock) {
    submission* s = pop();
    if (s == nullptr) {
        return true;
    }
    m_wg++;
    s->released = true;
    m_cv.notify_all();
    m_cv.wait(lock, [&] { return m_stop || m_wg == 0; });
    return false;
}

void serializer::eventLoop() {
    std::unique_lock lock(m_mutex);
    bool empty = true;
    while (!m_stop) {
        if (empty) {
            m_cv.wait(lock, [&] { return m_stop || m_input != nullptr; });
            if (m_stop) {
                break;
            }
            push(takeInput());
        }
        // Each arrival starts a new quiet period: at 500 microseconds, reads arriving at 0, 300
        // and 600 lead to a first release at about 1100.
        m_cv.wait_for(lock, m_quiet, [&] { return m_stop || m_input != nullptr || m_quietNow; });
        if (m_stop) {
            break;
        }
        if (m_input != nullptr) {
            if (push(takeInput())) {
                tlog::warnLog.Printf("serialize_reads: queue full, forcing unblock");
                unblockOne(lock);
            }
            empty = false;
        } else {
            m_quietNow = false;
            empty = unblockOne(lock);
        }
    }
}

namespace {

std::once_flag g_initOnce;
std::atomic<serializer*> g_serializer{nullptr};

}  // namespace

void InitSerializer() {
    std::call_once(g_initOnce, [] { g_serializer.store(new serializer()); });  // never stopped
}

void Wait(int64_t offset, int size) {
    if (serializer* s = g_serializer.load()) {
        s->Wait(offset, size);
    }
}

void Done() {
    if (serializer* s = g_serializer.load()) {
        s->Done();
    }
}

}  // namespace cryptfs::openfiletable
