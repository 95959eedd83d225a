#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>

namespace cryptfs {

// The error of an operation that can fail on ordinary input. It carries a system error number
// when the failure has one (errno values; the front end turns them into statuses), and a text
// for the log. The AEAD authentication failure is recognised with IsAuth(), never by its text.
class Error {
public:
    // No error.
    Error() = default;

    static Error Sys(int errnum);
    static Error Text(std::string message) { return Error(Kind::Text, 0, std::move(message)); }
    // The one authentication error of the content AEAD.
    static Error Auth();

    bool ok() const { return m_kind == Kind::None; }
    bool failed() const { return m_kind != Kind::None; }
    // The system error number, or 0 when the error has none.
    int Errno() const { return m_errno; }
    bool IsAuth() const { return m_kind == Kind::Auth; }
    const std::string& Message() const { return m_message; }

private:
    enum class Kind { None, Sys, Text, Auth };
    Error(Kind kind, int errnum, std::string message)
        : m_kind(kind), m_errno(errnum), m_message(std::move(message)) {}

    Kind m_kind = Kind::None;
    int m_errno = 0;
    std::string m_message;
};

// A value or an error, for structured bindings: auto [value, err] = f();
template <typename T>
struct Result {
    T value{};
    Error err;
};

}  // namespace cryptfs

template <>
struct fmt::formatter<cryptfs::Error> : fmt::formatter<std::string_view> {
    template <typename Ctx>
    auto format(const cryptfs::Error& e, Ctx& ctx) const {
        return fmt::formatter<std::string_view>::format(e.ok() ? "<nil>" : e.Message(), ctx);
    }
};
