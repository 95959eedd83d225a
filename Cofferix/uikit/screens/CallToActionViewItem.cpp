/*
 * Makes ready-styled labels and button rows as items for a call-to-action screen. The widgets are
 * created without a parent, so until a layout or parent adopts them the caller is responsible for
 * deleting them. Both label kinds share centredLabel() and differ in style and in the space after
 * them.
 */
#include "uikit/screens/CallToActionViewItem.h"

#include <QHBoxLayout>

#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"

namespace uikit {
namespace {

CallToActionViewItem centredLabel(const QString& text, const LockerLabelDTO& style,
                                  std::optional<qreal> spacingAfter) {
    auto* label = LockerLabel::makeWrapping();
    // Works on a copy, as the style comes in by const reference and only the selection setting
    // changes.
    auto unselectable = style;
    unselectable.selectable = false;
    label->configure(text, unselectable);
    label->setAlignment(Qt::AlignHCenter);
    return {{label}, spacingAfter};
}

}  // namespace

CallToActionViewItem CallToActionViewItem::makeCenteredTitleLabel(
    const QString& text, std::optional<qreal> spacingAfter) {
    return centredLabel(text, LockerLabelDTO::bold24White(), spacingAfter);
}

CallToActionViewItem CallToActionViewItem::makeCenteredBodyLabel(const QString& text) {
    // No custom space, so the normal spacing of the stack applies.
    return centredLabel(text, LockerLabelDTO::regular14White60(), std::nullopt);
}

CallToActionViewItem CallToActionViewItem::makeButtonsRow(const QList<Button>& buttons,
                                                          qreal width) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("buttonsRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (const Button& spec : buttons) {
        auto* button = new LockerButton(row);
        button->configure(spec.title, spec.dto);
        // All buttons of a row share the width, but each keeps its own height.
        button->setFixedSize(qRound(width), qRound(spec.height));
        // An empty action is not connected, as invoking it on a click would throw. With the button
        // as context, the connection ends with the button.
        if (spec.action) {
            QObject::connect(button, &QPushButton::clicked, button, spec.action);
        }
        layout->addWidget(button);
    }
    return {{row}, std::nullopt};
}

}  // namespace uikit
