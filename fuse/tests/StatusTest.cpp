/*
 * Checks how errors and protocol codes become a fuse::Status, and how statuses and strings are
 * written as text. Error codes, file system exceptions and exception pointers go through ToStatus
 * and are compared with plain errno values. A log capture swaps the global log sink for a while,
 * so that the fallback case can also be checked by what it logs.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "fuse/Log.h"
#include "fuse/Status.h"

namespace {

// Captures the server's log lines for the lifetime of the object.
class StatusLogCapture {
public:
    StatusLogCapture() {
        // The sink keeps this object's address, so the object must stay in place until the
        // destructor puts the former sink back.
        m_old = fuse::SetLogSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~StatusLogCapture() { fuse::SetLogSink(std::move(m_old)); }
    std::vector<std::string> lines;

private:
    fuse::LogSink m_old;
};

TEST(StatusTest, NamesOfProtocolCodes) {
    EXPECT_EQ(fuse::OK.String(), "OK");
    EXPECT_EQ(fuse::Status(-3).String(), "NOTIFY_INVAL_ENTRY");
    EXPECT_EQ(fuse::Status(-6).String(), "NOTIFY_DELETE");
    const std::string enoent = fuse::Status(ENOENT).String();
    // Just the "2=" prefix and the presence of some text after it are checked, which leaves the
    // wording of the message free.
    EXPECT_EQ(enoent.rfind("2=", 0), 0u) << enoent;
    EXPECT_GT(enoent.size(), 2u);
    EXPECT_TRUE(fuse::OK.Ok());
    EXPECT_FALSE(fuse::Status(EIO).Ok());
}

TEST(StatusTest, ErrorCodesKeepTheirErrno) {
    EXPECT_EQ(fuse::ToStatus(std::error_code()), fuse::OK);
    EXPECT_EQ(fuse::ToStatus(std::error_code(EXDEV, std::system_category())), EXDEV);
    EXPECT_EQ(fuse::ToStatus(std::make_error_code(std::errc::no_such_file_or_directory)),
              ENOENT);
}

TEST(StatusTest, PathErrorGivesWrappedErrno) {
    std::filesystem::filesystem_error pathError(
        "stat", "/no/such", std::error_code(ENOENT, std::generic_category()));
    EXPECT_EQ(fuse::ToStatus(pathError), ENOENT);
    std::filesystem::filesystem_error linkError(
        "link", "/a", "/b", std::error_code(EXDEV, std::system_category()));
    EXPECT_EQ(fuse::ToStatus(std::make_exception_ptr(linkError)), EXDEV);
}

// Anything without an errno must not become ENOSYS: the kernel would switch the operation off
// for the whole mount.
TEST(StatusTest, UnknownErrorIsLoggedAndGivesEio) {
    StatusLogCapture log;
    EXPECT_EQ(fuse::ToStatus(std::runtime_error("bad header")), EIO);
    EXPECT_EQ(fuse::ToStatus(std::future_error(std::future_errc::broken_promise)), EIO);
    // One line is expected for each of the two conversions. ASSERT stops the test here if there
    // are fewer, because the next line indexes the vector.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].rfind("can't convert error type:", 0), 0u) << log.lines[0];
}

TEST(StatusTest, QuoteEscapesLikeTheTrace) {
    EXPECT_EQ(fuse::Quote("foo"), "\"foo\"");
    EXPECT_EQ(fuse::Quote("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\x01\"");
}

}  // namespace
