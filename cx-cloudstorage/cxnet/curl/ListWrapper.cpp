#include "cxnet/curl/ListWrapper.h"

namespace cxnet::curl {

void freeSlist(curl_slist* list) noexcept {
    if (list != nullptr) {
        curl_slist_free_all(list);
    }
}

ListWrapper::ListWrapper() : m_list(nullptr, &freeSlist) {}

ListWrapper::ListWrapper(const std::string& line) : ListWrapper() {
    append(line);
}

ListWrapper::ListWrapper(std::span<const std::string> lines) : ListWrapper() {
    append(lines);
}

void ListWrapper::append(const std::string& line) {
    // On failure the library returns null and leaves the old list intact.
    if (curl_slist* head = curl_slist_append(m_list.get(), line.c_str()); head != nullptr) {
        m_list.release();
        m_list.reset(head);
    }
}

void ListWrapper::append(std::span<const std::string> lines) {
    for (const auto& line : lines) {
        append(line);
    }
}

}  // namespace cxnet::curl
