#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Stateless text functions for names, sizes, keys and addresses. "Character" is a user-perceived
// character (an extended grapheme cluster); lengths count those. Safe from any thread.
namespace cofferix {

// A byte count in units of 1024 ("512 B", "2 KB", "1.10 MB", "3 GB"). `decimals` (0, 1 or 2) is
// used when the scaled value has a fraction above 0.1; none means 2 for MB and GB, 0 for KB.
// `forceMegabytes` writes every count in MB. Negative counts are written as they are.
QString formatFileSize(std::optional<int> decimals, bool forceMegabytes, std::int64_t bytes);
inline QString formatFileSize(std::int64_t bytes) {
    return formatFileSize(std::nullopt, false, bytes);
}

// `name` with its right-to-left overrides removed when one sits inside it (not only at its
// start or end), then "." and `extension` when the extension is not empty.
QString fileNameWithExtension(const QString& extension, const QString& name);

// The last character of `text`; none for the empty text.
std::optional<QString> lastCharacter(const QString& text);

// The nine characters a file or locker name may not hold, in their order, and the same joined
// with single spaces for messages.
const QStringList& invalidFileNameCharacters();
QString invalidFileNameCharactersText();

// `separator` before every character whose index is a non-zero multiple of `every`; 0 inserts
// nothing, -1 puts it before every character but the first.
QString insertingSeparator(const QString& separator, int every, const QString& text);

// `text` when it has at most `maximum` characters, else its longest prefix that fits with "..."
// after it. With `maximum` below 3 nothing fits and the result is "..." alone.
QString truncated(const QString& text, int maximum);

bool isValidEmail(const QString& text);

// `base`, then `separator` and `detail` without the white space and line ends at its ends; `base`
// unchanged when the detail is absent or holds nothing else.
QString appendingDetail(const QString& base, const std::optional<QString>& detail,
                        const QString& separator);

// Base64 coding as the caller's crypto does it: `decode` of a text in the URL-safe (true) or the
// standard alphabet, none when it does not read; `encode` likewise, none when it fails.
struct Base64Coding {
    std::function<std::optional<std::string>(const std::string& text, bool urlSafe)> decode;
    std::function<std::optional<std::string>(const std::string& bytes, bool urlSafe)> encode;
};

// `text` read as URL-safe, else standard Base64 and written as standard Base64 (URL-safe when
// that fails); `text` unchanged when it cannot be read or written.
QString normalizedBase64(const QString& text, const Base64Coding& coding);

}  // namespace cofferix
