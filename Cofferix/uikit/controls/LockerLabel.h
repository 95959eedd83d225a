#pragma once

#include <QLabel>
#include <optional>

#include "uikit/style/LockerLabelDTO.h"

namespace uikit {

// The standard text of every screen, styled by a LockerLabelDTO.
class LockerLabel : public QLabel {
    Q_OBJECT
public:
    explicit LockerLabel(QWidget* parent = nullptr);

    // A label that wraps its text, empty.
    static LockerLabel* makeWrapping(QWidget* parent = nullptr);

    // An absent text hides the label and changes nothing else. Otherwise applies the style's
    // flags, then either its attributes (when not empty) or its font and colour, and the text.
    void configure(const std::optional<QString>& text, const LockerLabelDTO& style);

    QColor textColor() const;
    void setTextColor(const QColor& color);
};

}  // namespace uikit
