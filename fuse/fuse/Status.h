#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <system_error>

namespace fuse {

// Result code of every file-system operation: 0 is success, a positive value a Linux errno,
// 0 to -6 the protocol's notification codes. Implicitly made from an errno value so that
// `return ENOENT;` reads naturally in file-system code.
class Status {
public:
    constexpr Status() = default;
    constexpr Status(int32_t code) : m_code(code) {}  // NOLINT: implicit on purpose

    [[nodiscard]] constexpr int32_t code() const { return m_code; }
    [[nodiscard]] constexpr bool Ok() const { return m_code == 0; }
    // "OK", the notification names, or "<n>=<message>" for an errno.
    [[nodiscard]] std::string String() const;

    friend constexpr bool operator==(Status, Status) = default;

private:
    int32_t m_code = 0;
};

inline constexpr Status OK{0};

// Error conversion. Codes of the system or generic category give their errno; anything that
// carries no errno is logged once and gives EIO (never ENOSYS: the kernel would switch the
// operation off for the whole mount).
[[nodiscard]] Status ToStatus(const std::error_code& ec);
[[nodiscard]] Status ToStatus(const std::exception& e);
[[nodiscard]] Status ToStatus(const std::exception_ptr& e);
// The current errno as a status.
[[nodiscard]] Status ErrnoStatus();

}  // namespace fuse
