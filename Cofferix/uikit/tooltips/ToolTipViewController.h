#pragma once

#include <QWidget>
#include <functional>

#include "uikit/tooltips/ToolTip.h"

namespace uikit {

class LockerButton;
class LockerLabel;

// The content of a hint popover, laid out from a ToolTip. The buttons run the hint's callbacks
// and leave closing the popover to them.
class ToolTipViewController : public QWidget {
    Q_OBJECT
public:
    explicit ToolTipViewController(ToolTip toolTipDTO, QWidget* parent = nullptr);

    LockerLabel* titleLabel() const { return m_titleLabel; }
    LockerLabel* subtitleLabel() const { return m_subtitleLabel; }
    LockerButton* primaryButton() const { return m_primaryButton; }
    LockerButton* secondaryButton() const { return m_secondaryButton; }

private:
    void fill();

    ToolTip m_toolTipDTO;
    LockerLabel* m_titleLabel;
    LockerLabel* m_subtitleLabel;
    LockerButton* m_primaryButton;
    LockerButton* m_secondaryButton;
    std::function<void()> m_onPrimaryButtonClick;
    std::function<void()> m_onSecondaryButtonClick;
};

}  // namespace uikit
