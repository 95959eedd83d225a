#include <gtest/gtest.h>

#include <stdexcept>

#include "cxexception/CxCoreException.h"
#include "cxutils/HandleException.h"
#include "support/LogCapture.h"

namespace {

TEST(HandleException, CoreExceptionGivesItsCodeAndFullText) {
    const cxcore::CxCoreException error(cxcore::CxCoreException::UnsupportedFilesystem, "no");
    const auto info = cxcore::utils::handleException(error);
    EXPECT_EQ(info.code, 706000);
    EXPECT_EQ(info.message, "Error 07-06000: no");
}

TEST(HandleException, CoreExceptionCaughtAsStandardStillGivesItsCode) {
    try {
        throw cxcore::CxCoreException(cxcore::CxCoreException::NoCxsyncDirExist, "x");
    } catch (const cxexception::CxException& error) {
        EXPECT_EQ(cxcore::utils::handleException(error).code, 704001);
    }
}

TEST(HandleException, ForeignExceptionGivesCodeZeroAndItsTextAndIsLogged) {
    cxtest::LogCapture log({"utils"});
    const auto info = cxcore::utils::handleException(std::runtime_error("disk on fire"));
    EXPECT_EQ(info.code, 0);
    EXPECT_EQ(info.message, "disk on fire");
    EXPECT_NE(log.text().find("Unexpected exception: 'disk on fire'"), std::string::npos);
}

}  // namespace
