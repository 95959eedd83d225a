#pragma once

#include <curl/curl.h>

#include <memory>
#include <span>
#include <string>

namespace cxnet::curl {

void freeSlist(curl_slist* list) noexcept;

// Owns one header list handed to the transfer library (which copies every string).
// A line the library fails to append (out of memory) is missing from the list.
class ListWrapper {
public:
    ListWrapper();
    explicit ListWrapper(const std::string& line);
    explicit ListWrapper(std::span<const std::string> lines);

    void append(const std::string& line);
    void append(std::span<const std::string> lines);
    // Null for an empty list.
    curl_slist* getSlist() const { return m_list.get(); }

private:
    std::unique_ptr<curl_slist, decltype(&freeSlist)> m_list;
};

}  // namespace cxnet::curl
