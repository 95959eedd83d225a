#pragma once

#include <ios>
#include <streambuf>

namespace cxnet {

// Read-only stream buffer over memory the caller owns and keeps unchanged while in use.
// Supports absolute positioning inside the range, so several chunks can share one stream.
template <typename CharT, typename Traits = std::char_traits<CharT>>
class basic_istreambuf : public std::basic_streambuf<CharT, Traits> {
public:
    using Base = std::basic_streambuf<CharT, Traits>;
    using typename Base::off_type;
    using typename Base::pos_type;

    basic_istreambuf(const CharT* begin, const CharT* end) {
        // The get area is never written through.
        auto* first = const_cast<CharT*>(begin);
        this->setg(first, first, const_cast<CharT*>(end));
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in)) {
            return pos_type(off_type(-1));
        }
        off_type base = 0;
        if (dir == std::ios_base::cur) {
            base = this->gptr() - this->eback();
        } else if (dir == std::ios_base::end) {
            base = this->egptr() - this->eback();
        }
        return seekpos(pos_type(base + offset), which);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        const off_type target = off_type(position);
        if (!(which & std::ios_base::in) || target < 0 ||
            target > this->egptr() - this->eback()) {
            return pos_type(off_type(-1));
        }
        this->setg(this->eback(), this->eback() + target, this->egptr());
        return position;
    }
};

// Write-only stream buffer over caller-owned memory; a write past the end fails.
template <typename CharT, typename Traits = std::char_traits<CharT>>
class basic_ostreambuf : public std::basic_streambuf<CharT, Traits> {
public:
    basic_ostreambuf(CharT* begin, CharT* end) { this->setp(begin, end); }
};

}  // namespace cxnet
