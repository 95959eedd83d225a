#pragma once

#include <compare>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

namespace cxfs {

class AbsolutePath;
class RelativePath;
class Filename;

// The native form of a path is its UTF-8 text: both conversions copy the bytes unchanged (no
// Unicode normalisation, no case folding).
std::string toUtf8(const std::filesystem::path& path);
std::filesystem::path toPlatformPath(std::string_view utf8);

// Turns a path text from elsewhere (a locker's cloud tree) into a relative path none of whose
// elements begins with ".": a leading "/" becomes U+2044, a "." at the start of an element
// becomes U+2024. Raises FilesystemException only for a text holding a zero byte, which no
// file system can store.
RelativePath convertPath(std::string_view text);

namespace detail {
std::string lexicallyNormal(std::string_view text);
std::string joinPaths(const std::string& left, const std::string& right);
std::string lastElement(const std::string& normalText);
std::string parentText(const std::string& normalText);
}  // namespace detail

// Shared base of the three path types. A value's text is normalised and validated once, when it
// is made; a text that breaks the type's rule raises FilesystemException and no value is made.
// Values are plain data: copy freely, read from any thread. A value keeps only its text: a
// std::filesystem::path keeps a list of its elements besides, several times the text's size
// for the deep paths a sync queues by the ten thousand.
template <typename Derived>
class BasePath {
public:
    // Made on each call; system calls take utf8().c_str() without making one.
    std::filesystem::path native() const { return std::filesystem::path(m_path); }
    const std::string& utf8() const noexcept { return m_path; }
    bool empty() const noexcept { return m_path.empty(); }

    // Plain byte order of the texts (a/b before a0): maps and sets keyed by paths rely on it.
    friend bool operator==(const Derived& a, const Derived& b) noexcept {
        return a.utf8() == b.utf8();
    }
    friend std::strong_ordering operator<=>(const Derived& a, const Derived& b) noexcept {
        return a.utf8().compare(b.utf8()) <=> 0;
    }

    static const std::filesystem::path& dot() {
        static const std::filesystem::path value(".");
        return value;
    }
    static const std::filesystem::path& dotdot() {
        static const std::filesystem::path value("..");
        return value;
    }

    // Joining needs no new checks: both operands already keep their invariants, so does the
    // result. A name is never joined onto.
    template <typename Right>
        requires(!std::is_same_v<Derived, Filename> &&
                 (std::is_same_v<Right, RelativePath> || std::is_same_v<Right, Filename>))
    Derived& operator/=(const Right& right) {
        m_path = detail::joinPaths(utf8(), right.utf8());
        return static_cast<Derived&>(*this);
    }
    template <typename Right>
        requires(!std::is_same_v<Derived, Filename> &&
                 (std::is_same_v<Right, RelativePath> || std::is_same_v<Right, Filename>))
    Derived operator/(const Right& right) const {
        Derived result(static_cast<const Derived&>(*this));
        return result /= right;
    }

    // The last element as a name; empty for "/" and for the empty relative path.
    template <typename Self = Derived>
        requires(!std::is_same_v<Self, Filename>)
    typename Self::Name filename() const {
        return typename Self::Name(detail::lastElement(utf8()));
    }

protected:
    BasePath() = default;
    explicit BasePath(std::string_view text) : m_path(Derived::normalize(text)) {
        Derived::validate(m_path);
    }

    // Lexical normalisation: "." and empty elements go, ".." takes away the name before it, a
    // trailing separator goes (except for "/" itself).
    static std::string _normalize(std::string_view text) { return detail::lexicallyNormal(text); }

    std::string m_path;
};

// A location on the local disk: begins with "/", lexically normal, no trailing "/" (except "/").
class AbsolutePath : public BasePath<AbsolutePath> {
public:
    AbsolutePath();  // "/"
    explicit AbsolutePath(std::filesystem::path native);
    explicit AbsolutePath(std::string_view utf8);
    explicit AbsolutePath(const std::string& utf8);
    explicit AbsolutePath(const char* utf8);

    using Name = Filename;
    AbsolutePath parent() const;  // "/" for "/"

    static std::string normalize(std::string_view text);
    static void validate(const std::string& text);
};

// A location inside a locker folder: lexically normal, never absolute, never climbing out with
// "..", no trailing "/". The empty path stands for the locker folder itself.
class RelativePath : public BasePath<RelativePath> {
public:
    RelativePath() = default;
    explicit RelativePath(std::string_view utf8);
    explicit RelativePath(const std::string& utf8);
    explicit RelativePath(const char* utf8);
    RelativePath(const Filename& name);  // NOLINT: a name is a one-element relative path

    // Where `path` lies below `root`. Existing leading parts are resolved through the file system
    // (symbolic links), the rest lexically. Raises code 2 when the path is not at or below the
    // root; relative inputs are taken from the current folder.
    static RelativePath create(const AbsolutePath& path, const AbsolutePath& root);
    // The same for an entry whose own status, read without following it, showed a file or a
    // folder: its last element is taken as no link, and only the leading parts are looked at.
    static RelativePath createForEntry(const AbsolutePath& path, const AbsolutePath& root);
    static RelativePath create(const RelativePath& path, const RelativePath& root);

    // True when `candidate` lies at or below this path. Never raises.
    bool isDescendantOrSelf(const RelativePath& candidate) const;

    using Name = Filename;
    RelativePath parent() const;  // empty for a one-element path and for the empty path
    const std::string& unixString() const noexcept { return utf8(); }

    static std::string normalize(std::string_view text);
    static void validate(const std::string& text);
};

// One name inside a folder, or empty. Not normalised: validation judges the text as written.
class Filename : public BasePath<Filename> {
public:
    Filename() = default;
    explicit Filename(std::string_view utf8);
    explicit Filename(const std::string& utf8);
    explicit Filename(const char* utf8);

    static std::string normalize(std::string_view text) { return std::string(text); }
    static void validate(const std::string& text);
};

}  // namespace cxfs

// Paths print as their UTF-8 text; width, fill and alignment work as for a string.
template <typename T>
struct fmt::formatter<T, char, std::enable_if_t<std::is_base_of_v<cxfs::BasePath<T>, T>>>
    : fmt::formatter<std::string_view> {
    template <typename FormatContext>
    auto format(const T& path, FormatContext& ctx) const {
        return fmt::formatter<std::string_view>::format(path.utf8(), ctx);
    }
};
