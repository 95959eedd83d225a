#pragma once

#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace cxcore::utils {

// A new list holding function(element) for each element, in order; room for all of them is
// made first.
template <typename Source, typename Function,
          typename Target = std::invoke_result_t<Function&, const Source&>>
std::vector<Target> transformSpan(std::span<const Source> source, Function&& function) {
    std::vector<Target> out;
    out.reserve(source.size());
    for (const auto& element : source) {
        out.push_back(function(element));
    }
    return out;
}

}  // namespace cxcore::utils
