// The look-up of a part's ETag among the header lines of an upload's answer. The input is cut
// into lines as the transfer delivers them (each with its line ending). A value found is the
// trimmed rest of one header line of the final block; it never spans lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Invariant.h"
#include "cxnet/http/Http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::require;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    while (!input.empty()) {
        const auto end = input.find('\n');
        const auto length = end == std::string_view::npos ? input.size() : end + 1;
        lines.emplace_back(input.substr(0, length));
        input.remove_prefix(length);
    }
    const auto value = cxnet::http::findHeaderValue(lines, "ETag");
    if (!value) {
        return 0;
    }
    require(value->find('\n') == std::string::npos, "a header value has no line break");
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    require(value->empty() || (!blank(value->front()) && !blank(value->back())),
            "a header value is trimmed");
    bool inLine = false;
    for (const auto& line : lines) {
        const auto colon = line.find(':');
        inLine = inLine ||
                 (colon != std::string::npos && line.find(*value, colon + 1) != std::string::npos);
    }
    require(inLine, "a header value comes from a header line");
    return 0;
}
