#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace cryptfs::openfiletable {

// Lets concurrent reads through one at a time, lowest offset first: reads arriving closer than
// the quiet period apart are collected (up to 10); when the stream pauses, or the slots are
// full, the stored read with the lowest offset runs alone until it calls Done.
class serializer {
public:
    static constexpr size_t Slots = 10;

    explicit serializer(std::chrono::microseconds quiet = std::chrono::microseconds(500));
    ~serializer();
    serializer(const serializer&) = delete;
    serializer& operator=(const serializer&) = delete;

    // Blocks until this read may run.
    void Wait(int64_t offset, int size);
    // The read let through has finished.
    void Done();

    // Tests: act as if the quiet period had passed; the number of reads waiting in the slots.
    void QuietNow();
    size_t Stored();

private:
    struct submission {
        int64_t offset;
        int size;
        bool released = false;
    };

    void eventLoop();
    bool push(submission* s);  // true when the slots are full
    submission* pop();
    bool unblockOne(std::unique_lock<std::mutex>& lock);  // true when nothing was stored
    submission* takeInput();

    std::chrono::microseconds m_quiet;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    submission* m_input = nullptr;  // the unbuffered input: one submission being handed over
    std::array<submission*, Slots> m_q{};
    int m_wg = 0;  // released reads that have not called Done
    bool m_quietNow = false;
    bool m_stop = false;
    std::thread m_loop;
};

// The process-wide serialiser, started once by the first front end that serialises reads.
void InitSerializer();
// Without InitSerializer reads are not serialised: Wait returns at once.
void Wait(int64_t offset, int size);
void Done();

}  // namespace cryptfs::openfiletable
