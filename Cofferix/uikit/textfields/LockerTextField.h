#pragma once

#include "uikit/style/LockerLabelDTO.h"
#include "uikit/textfields/LockerTextFieldBase.h"

namespace uikit {

// The kit's plain single-line text field (locker names, the recovery key, a shown password).
class LockerTextField : public LockerTextFieldBase {
    Q_OBJECT
public:
    explicit LockerTextField(QWidget* parent = nullptr);

    // Styles the field once after creation: background and border, the placeholder, the font of
    // the style's size and weight, the inactive background; then re-applies the current look.
    void configure(const QString& placeholder, const LockerLabelDTO& style,
                   const QColor& inactiveBackgroundColor);

    const QString& placeholder() const { return m_placeholder; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_placeholder;
};

}  // namespace uikit
