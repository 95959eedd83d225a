#include "fuse/Status.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fuse/Log.h"

namespace fuse {

std::string Status::String() const {
    static constexpr const char* kNames[] = {
        "OK",           "NOTIFY_POLL",           "NOTIFY_INVAL_INODE", "NOTIFY_INVAL_ENTRY",
        "NOTIFY_STORE_CACHE", "NOTIFY_RETRIEVE_CACHE", "NOTIFY_DELETE"};
    if (m_code <= 0 && m_code >= -6) {
        return kNames[-m_code];
    }
    if (m_code > 0) {
        char buf[128];
        // GNU strerror_r returns the message pointer (maybe not buf).
        const char* msg = strerror_r(m_code, buf, sizeof buf);
        return fmt::format("{}={}", m_code, msg);
    }
    return fmt::format("{}", m_code);
}

Status ToStatus(const std::error_code& ec) {
    if (!ec) {
        return OK;
    }
    const auto& cat = ec.category();
    if (cat == std::system_category() || cat == std::generic_category()) {
        return Status(ec.value());
    }
    const auto cond = ec.default_error_condition();
    if (cond.category() == std::generic_category() && cond.value() != 0) {
        return Status(cond.value());
    }
    Log("can't convert error type: {}: {}", cat.name(), ec.message());
    return Status(EIO);
}

Status ToStatus(const std::exception& e) {
    // filesystem_error (a path error) is a system_error: its code is the wrapped errno.
    if (const auto* se = dynamic_cast<const std::system_error*>(&e)) {
        return ToStatus(se->code());
    }
    Log("can't convert error type: {}", e.what());
    return Status(EIO);
}

Status ToStatus(const std::exception_ptr& e) {
    if (!e) {
        return OK;
    }
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ToStatus(ex);
    } catch (...) {
        Log("can't convert error type: unknown exception");
        return Status(EIO);
    }
}

Status ErrnoStatus() { return Status(errno); }

}  // namespace fuse
