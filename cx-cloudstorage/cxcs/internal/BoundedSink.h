#pragma once

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>

namespace cxcs::internal {

// A stream that passes at most `limit` bytes on, to another stream or into a text, and fails
// with the byte that would pass it: the transfer writing into it then stops at once instead of
// filling the memory or the disk with whatever the service sends.
class BoundedSink : public std::streambuf {
public:
    BoundedSink(std::ostream& target, std::uint64_t limit) : m_target(&target), m_limit(limit) {}
    BoundedSink(std::string& target, std::uint64_t limit) : m_text(&target), m_limit(limit) {}
    BoundedSink(const BoundedSink&) = delete;
    BoundedSink& operator=(const BoundedSink&) = delete;

    [[nodiscard]] bool exceeded() const { return m_exceeded; }
    std::uint64_t limit() const { return m_limit; }

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int_type overflow(int_type c) override;

private:
    std::ostream* m_target = nullptr;
    std::string* m_text = nullptr;
    std::uint64_t m_limit;
    std::uint64_t m_written = 0;
    bool m_exceeded = false;
};

}  // namespace cxcs::internal
