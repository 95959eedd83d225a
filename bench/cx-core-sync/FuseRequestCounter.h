#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Counts the FUSE requests the kernel sends to one mount, by kind, through the kernel's
// "fuse:fuse_request_send" trace point (one counter per processor and kind, filtered on the
// mount's connection). Needs the right to trace the whole system; without it `available` is
// false and every count reads 0.
class FuseRequestCounter {
public:
    explicit FuseRequestCounter(const std::filesystem::path& mountPoint);
    ~FuseRequestCounter();
    FuseRequestCounter(const FuseRequestCounter&) = delete;
    FuseRequestCounter& operator=(const FuseRequestCounter&) = delete;

    bool available() const { return !m_kinds.empty(); }
    // The counts since the last call, as "total N (LOOKUP a, GETATTR b, ...)", kinds with none
    // left out.
    std::string sinceLast();

private:
    struct Kind {
        std::string name;
        std::vector<int> descriptors;
        unsigned long long last = 0;
    };
    std::vector<Kind> m_kinds;
};
