/*
 * Turns a label style into QLabel settings: flags first, then font and colour from one of two
 * sources, then the text. The colour lives in the widget's palette, which is also where it is read
 * back from.
 */
#include "uikit/controls/LockerLabel.h"

namespace uikit {

LockerLabel::LockerLabel(QWidget* parent) : QLabel(parent) {}

LockerLabel* LockerLabel::makeWrapping(QWidget* parent) {
    auto* label = new LockerLabel(parent);
    label->setWordWrap(true);
    return label;
}

void LockerLabel::configure(const std::optional<QString>& text, const LockerLabelDTO& style) {
    if (!text) {
        hide();
        return;
    }
    // Labels are never editable here: an editable text belongs in a text field.
    setTextInteractionFlags(style.selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    setEnabled(style.enabled);
    // Left to itself, QLabel guesses the format and could show a text containing tags as rich
    // text.
    setTextFormat(Qt::PlainText);
    if (!style.attributes.isEmpty()) {
        // Attributes without a font keep the label's current one, and without a colour the
        // previous colour stays.
        QFont attributed = style.attributes.font.value_or(font());
        attributed.setUnderline(style.attributes.underlineStyle.value_or(0) != 0);
        setFont(attributed);
        if (style.attributes.foregroundColor) {
            setTextColor(*style.attributes.foregroundColor);
        }
    } else {
        setFont(systemFont(style.fontSize, style.weight));
        setTextColor(style.fontColor);
    }
    setText(*text);
}

QColor LockerLabel::textColor() const {
    return palette().color(QPalette::WindowText);
}

void LockerLabel::setTextColor(const QColor& color) {
    QPalette colors = palette();
    // The disabled group is set as well, so a disabled label keeps the given colour instead of a
    // greyed one.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::WindowText, color);
        colors.setColor(group, QPalette::Text, color);
    }
    setPalette(colors);
}

}  // namespace uikit
