#pragma once

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "cxexception/CxException.h"

// What the reader targets share: a reader may refuse its input with the core's own error only,
// and what it accepts must hold the reader's promises; anything else stops the run.
namespace fuzzsupport {

// Runs `read`; true when it returned, false when it refused with a core error (or with the
// reader's own refusal type, where that is not the core's).
template <typename Refusal = cxexception::CxException, typename Read>
bool accepted(Read&& read) {
    try {
        read();
        return true;
    } catch (const Refusal&) {
        return false;
    }
}

inline void require(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

// Reads `document` as a Record; when that is accepted, the record written out must read back,
// and `same(read, readBack)` hold. Returns the record read, if any.
template <typename Record, typename Same>
std::optional<Record> readsBack(const nlohmann::json& document, Same&& same) {
    Record read;
    if (!accepted([&] { from_json(document, read); })) {
        return std::nullopt;
    }
    nlohmann::json written;
    to_json(written, read);
    Record again;
    require(accepted([&] { from_json(written, again); }), "a written record reads back");
    require(same(read, again), "a record reads back as written");
    return read;
}

}  // namespace fuzzsupport
