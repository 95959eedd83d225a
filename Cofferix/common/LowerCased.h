#pragma once

#include <string>
#include <string_view>

namespace cofferix {

// ASCII lower case: identifiers are UUID texts, and the locale must not change them.
inline std::string lowerCased(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

}  // namespace cofferix
