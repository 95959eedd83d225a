#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cxexception/CxException.h"

// Expects the statement to throw the given CxException subclass with that type and text
// (the text after "Error CC-TTTTT: ").
#define EXPECT_CX_THROW(statement, ExceptionType, expectedType, expectedMessage)               \
    do {                                                                                       \
        try {                                                                                  \
            statement;                                                                         \
            ADD_FAILURE() << "no exception from " #statement;                                  \
        } catch (const ExceptionType& e) {                                                     \
            EXPECT_EQ(e.errorType(), static_cast<std::uint32_t>(expectedType));                \
            const std::string what = e.what();                                                 \
            const std::string expected = expectedMessage;                                      \
            EXPECT_EQ(what.substr(what.find(": ") == std::string::npos ? what.size()           \
                                                                       : what.find(": ") + 2), \
                      expected)                                                                \
                << what;                                                                       \
        }                                                                                      \
    } while (false)
