/*
 * Checks the readable text made from a held exception, as a QString from `describeError` and as
 * UTF-8 in a std::string from `errorText`.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/CommonError.h"
#include "common/ErrorText.h"

namespace cofferix {
namespace {

// An exception_ptr can hold errors of unrelated types, so one table covers them together with the
// null pointer that stands for no error.
struct ErrorTextCase {
    const char* name;
    std::exception_ptr error;
    QString expected;
};

void PrintTo(const ErrorTextCase& c, std::ostream* out) {
    *out << c.name;
}

class ErrorText : public testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorText, ReadsTheFailuresDescription) {
    const ErrorTextCase& c = GetParam();
    EXPECT_EQ(describeError(c.error), c.expected);
    EXPECT_EQ(errorText(c.error), c.expected.toStdString());
}

// "unknown error" serves both a null pointer and a thrown value that is no std::exception, such as
// the int 42. The non-ASCII case would expose a conversion that loses letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorText,
    testing::Values(
        ErrorTextCase{"nothing", nullptr, "unknown error"},
        ErrorTextCase{"commonErrorBeyondAscii",
                      std::make_exception_ptr(CommonError::custom("Schl\u00fcssel \u201cA\u201d")),
                      "Schl\u00fcssel \u201cA\u201d"},
        ErrorTextCase{"reportedError",
                      std::make_exception_ptr(
                          CommonError::reportedError(CommonError::custom("gone"), "/user")),
                      "gone Endpoint: /user"},
        ErrorTextCase{"standardException", std::make_exception_ptr(std::runtime_error("disk full")),
                      "disk full"},
        ErrorTextCase{"noStandardException", std::make_exception_ptr(42), "unknown error"}),
    [](const testing::TestParamInfo<ErrorTextCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cofferix
