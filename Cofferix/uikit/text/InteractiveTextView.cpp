/*
 * Shows a styled text in which some passages act as links. setup() must come first, as it inserts
 * the text that setLinkText() searches; each passage found becomes a target in m_targets with its
 * position and handler. Mouse presses and moves turn the pointer position into a text index and
 * look it up there, to choose the handler or the cursor shape.
 */
#include "uikit/text/InteractiveTextView.h"

#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace uikit {

InteractiveTextView::InteractiveTextView(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("InteractiveTextView"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // on hovering. The viewport is what receives the mouse, not the outer widget.
    viewport()->setMouseTracking(true);
}

void InteractiveTextView::setup(const std::optional<QString>& title, const LockerLabelDTO& dto) {
    if (!title || title->isEmpty()) {
        hide();
        return;
    }
    // setReadOnly() sets interaction flags of its own, so the explicit flags have to follow it.
    setReadOnly(!dto.editable);
    setTextInteractionFlags(dto.editable ? Qt::TextEditorInteraction : Qt::TextSelectableByMouse);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    viewport()->setAutoFillBackground(false);

    // The style's attributes, completed where one is missing.
    const TextAttributes& given = dto.attributes;
    QTextCharFormat format;
    format.setFont(given.font.value_or(systemFont(dto.fontSize, dto.weight)));
    format.setForeground(given.foregroundColor.value_or(dto.fontColor));
    format.setBackground(Qt::transparent);
    if (given.underlineStyle) {
        format.setFontUnderline(*given.underlineStyle != 0);
    }
    document()->clear();
    QTextCursor cursor(document());
    cursor.insertText(*title, format);
}

void InteractiveTextView::setLinkText(const QString& text, const LockerLabelDTO& dto,
                                      std::function<void()> handler) {
    const QString whole = toPlainText();
    Q_ASSERT_X(!whole.isEmpty(), "setLinkText", "Must call setup(title:dto:) first!");
    // The assertion vanishes in release builds, so the empty text is handled here too. An empty
    // `text` would match everywhere without moving the search on, and the loop below would not
    // end.
    if (whole.isEmpty() || text.isEmpty()) {
        return;
    }
    QList<int> occurrences;
    // Each search starts behind the last match, so matches do not overlap: "aa" in "aaaa" is found
    // at 0 and 2.
    for (int from = whole.indexOf(text, 0, Qt::CaseSensitive); from >= 0;
         from = whole.indexOf(text, from + text.size(), Qt::CaseSensitive)) {
        occurrences << from;
    }
    if (occurrences.isEmpty()) {
        return;
    }
    m_linkColor = dto.fontColor;
    for (const int location : occurrences) {
        ClickableTarget target{text, handler, location, int(text.size()), dto};
        if (!m_targets.contains(target)) {
            m_targets << target;
        }
    }
    // Link attributes belong to the whole view: every link takes the latest colour.
    for (const ClickableTarget& target : m_targets) {
        QTextCursor cursor(document());
        cursor.setPosition(target.location);
        cursor.setPosition(target.location + target.length, QTextCursor::KeepAnchor);
        // Only the anchor and the colour are set; merging leaves the font and underline from
        // setup() as they are.
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(target.text);
        link.setForeground(m_linkColor);
        cursor.mergeCharFormat(link);
    }
}

// A cursor without a selection reports the format of the character before it, so the character at
// index 0 is read from position 1.
QColor InteractiveTextView::colorAt(int index) const {
    QTextCursor cursor(document());
    cursor.setPosition(index + 1);
    return cursor.charFormat().foreground().color();
}

// The first target added wins where several contain the index. The pointer leads into m_targets
// and holds only until that list changes.
const InteractiveTextView::ClickableTarget* InteractiveTextView::targetAt(int index) const {
    for (const ClickableTarget& target : m_targets) {
        if (target.contains(index)) {
            return &target;
        }
    }
    return nullptr;
}

bool InteractiveTextView::clickedOnLink(int index) {
    if (const ClickableTarget* target = targetAt(index)) {
        // Copied, because the handler may call setLinkText() and change the list that `target`
        // points into.
        const auto handler = target->handler;
        if (handler) {
            handler();
        }
        // A link without a handler still counts as clicked, so onRegularTextClicked does not run
        // for it.
        return true;
    }
    return false;
}

void InteractiveTextView::mousePressEvent(QMouseEvent* event) {
    QTextEdit::mousePressEvent(event);
    // One index decides both ways, so a click is either a link click or a plain one.
    const int index = cursorForPosition(event->pos()).position();
    if (clickedOnLink(index)) {
        return;
    }
    if (onRegularTextClicked) {
        onRegularTextClicked();
    }
}

void InteractiveTextView::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    const int index = cursorForPosition(event->pos()).position();
    viewport()->setCursor(targetAt(index) ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

}  // namespace uikit
