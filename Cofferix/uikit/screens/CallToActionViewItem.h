#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "uikit/style/LockerButtonDTO.h"

namespace uikit {

// Views shown one under the other in a call-to-action screen, with an optional space after
// the last of them (absent: the stack's normal spacing).
struct CallToActionViewItem {
    QList<QWidget*> views;
    std::optional<qreal> customSpacingAfter;

    struct Button {
        QString title;
        LockerButtonDTO dto;
        qreal height = 0;
        std::function<void()> action;
    };

    // A wrapping centred bold title.
    static CallToActionViewItem makeCenteredTitleLabel(const QString& text,
                                                       std::optional<qreal> spacingAfter = {});
    // A wrapping centred body text.
    static CallToActionViewItem makeCenteredBodyLabel(const QString& text);
    // A row of buttons, each `width` wide and of its own height, at least 16 apart.
    static CallToActionViewItem makeButtonsRow(const QList<Button>& buttons, qreal width);
};

// The content of a call-to-action screen: the central items, and optionally bottom items.
class CallToActionViewModel {
public:
    virtual ~CallToActionViewModel() = default;
    using Items =
        std::pair<QList<CallToActionViewItem>, std::optional<QList<CallToActionViewItem>>>;
    virtual Items items() const = 0;
};

}  // namespace uikit
