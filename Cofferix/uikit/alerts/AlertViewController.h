#pragma once

#include <QDialog>
#include <functional>

#include "uikit/alerts/AlertContents.h"
#include "uikit/style/LockerButtonDTO.h"

class QLabel;

namespace uikit {

class LockerButton;
class LockerLabel;

// The in-window alert sheet: an icon by the alert's style, a title, a subtitle and one or two
// buttons. A screen keeps one (or makes one per alert), configures it with the record of the
// situation, sets the button callbacks it needs and presents it over its window. Pressing a button
// runs its callback and then dismisses the sheet.
class AlertViewController : public QDialog {
    Q_OBJECT
public:
    static constexpr int kButtonHeight = 28;

    AlertViewController();

    // Replaces all visible content; leaves the callbacks as they are.
    void configure(const AlertInformationDataProviding& content);
    // Shows the sheet window-modal over `screen`'s window, without blocking.
    void presentAsSheet(QWidget* screen);

    std::function<void()> primaryButtonAction;
    std::function<void()> secondaryButtonAction;

    QLabel* iconImageView() const { return m_iconImageView; }
    // The kit image the icon shows: "alert_warning_icon", "alert_info_icon" or
    // "alert_critical_icon".
    const QString& iconName() const { return m_iconName; }
    LockerLabel* titleLabel() const { return m_titleLabel; }
    LockerLabel* subtitleLabel() const { return m_subtitleLabel; }
    LockerButton* primaryButton() const { return m_primaryButton; }
    LockerButton* secondaryButton() const { return m_secondaryButton; }
    // The height of the second button's row: kButtonHeight with a second button, else 0.
    int secondaryButtonRowHeight() const;

    // The first button's style when a second button exists (graphite, medium weight).
    static LockerButtonDTO firstOfTwoButtonStyle();

private:
    void pressed(const std::function<void()>& action);

    QLabel* m_iconImageView;
    LockerLabel* m_titleLabel;
    LockerLabel* m_subtitleLabel;
    LockerButton* m_primaryButton;
    LockerButton* m_secondaryButton;
    QWidget* m_secondaryButtonRow;
    QString m_iconName;
};

}  // namespace uikit
