#include "cxcs/internal/BoundedSink.h"

namespace cxcs::internal {

std::streamsize BoundedSink::xsputn(const char* data, std::streamsize count) {
    if (m_exceeded || count < 0) {
        return 0;
    }
    const auto n = static_cast<std::uint64_t>(count);
    if (n > m_limit - m_written) {
        m_exceeded = true;
        return 0;  // nothing of the piece that crosses the bound is passed on
    }
    if (m_target != nullptr) {
        m_target->write(data, count);
        if (!*m_target) {
            return 0;
        }
    } else {
        m_text->append(data, n);
    }
    m_written += n;
    return count;
}

BoundedSink::int_type BoundedSink::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

}  // namespace cxcs::internal
