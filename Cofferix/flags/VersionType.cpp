/*
 * Translates version operators to text and back; the reverse lookup compares against rawText() for
 * each listed type, so the spellings stand in one switch and cannot drift apart.
 */
#include "flags/VersionType.h"

namespace cofferix {

std::string_view rawText(VersionType type) {
    switch (type) {
        case VersionType::lowerOrEqual:
            return "<=";
        case VersionType::lower:
            return "<";
        case VersionType::greaterOrEqual:
            return ">=";
        case VersionType::greater:
            return ">";
    }
    return {};
}

std::optional<VersionType> versionTypeFromRaw(std::string_view raw) {
    for (VersionType type : kAllVersionTypes) {
        if (rawText(type) == raw) {
            return type;
        }
    }
    return std::nullopt;
}

}  // namespace cofferix
