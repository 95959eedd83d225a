/*
 * Judges raw text and bytes: whether a text means yes, and whether bytes are UTF-8.
 */
#include "storage/settings/TextReading.h"

#include <QTextCodec>

namespace cofferix {

bool textMeansTrue(const QString& text) {
    int at = 0;
    while (at < text.size() && text[at].isSpace()) {
        ++at;
    }
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    while (at < text.size() && text[at] == '0') {
        ++at;
    }
    // Nothing but zeros is a no: "00" ends here, while "-05" goes on to the 5 and is a yes.
    if (at == text.size()) {
        return false;
    }
    const QChar next = text[at];
    return QStringLiteral("YyTt").contains(next) || (next >= '1' && next <= '9');
}

bool isUtf8(const QByteArray& bytes) {
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    // A sequence cut off at the end counts as remaining, not as invalid, so both counters are
    // needed.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

}  // namespace cofferix
