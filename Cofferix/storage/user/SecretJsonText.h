#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "cxinterface/CXSecretBytes.h"

// A secret text (a token) as one JSON string, built and read without a copy outside
// CXSecretBytes: the JSON parser and writer of the application would leave copies behind.
namespace cofferix::secretjson {

// Thrown with a description that never holds the text.
class TextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The JSON string of UTF-8 text; TextError when it is not UTF-8.
CXSecretBytes encodeString(const CXSecretBytes& text);
// The "null" literal.
CXSecretBytes encodeNull();

// The text of a JSON document that is one string (white space around it allowed); TextError for
// anything else, null included.
CXSecretBytes decodeString(std::span<const std::uint8_t> json);

}  // namespace cofferix::secretjson
