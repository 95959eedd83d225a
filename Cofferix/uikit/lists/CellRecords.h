#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace uikit {

// The content records of the general-purpose list rows; each names the cell that shows it.

struct TextCellDTO {
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> subtitleToolTip;
    std::optional<QString> buttonTitle;
    std::function<void()> onButtonClick;
    bool isLogOutState = false;
    qreal height = 0;

    qreal rowHeight() const { return height; }
    QString cellIdentifier() const { return QStringLiteral("TextCell"); }
};

struct CheckboxCellDTO {
    std::optional<QString> title;
    QString checkboxText;
    std::optional<QString> subtitle;
    int checkboxState = 0;  // 0 off, 1 on, -1 mixed
    std::function<void(bool)> checkboxValueChanged;
    qreal height = 0;

    qreal rowHeight() const { return height; }
    QString cellIdentifier() const { return QStringLiteral("CheckboxCell"); }
};

// The look of a push button of a list row.
enum class ButtonType { link, secondary, primary };

struct PushButtonCellDTO {
    QString firstButtonTitle;
    std::optional<QString> secondButtonTitle;
    std::function<void()> onFirstButtonClick;
    std::function<void()> onSecondButtonClick;
    ButtonType firstButtonType = ButtonType::primary;
    ButtonType secondButtonType = ButtonType::secondary;
    bool centerAlignment = false;
    qreal height = 0;

    qreal rowHeight() const { return height; }
    QString cellIdentifier() const { return QStringLiteral("PushButtonCell"); }
};

struct SeparatorCellDTO {
    qreal height = 0;
    qreal separatorHeight = 0;

    qreal rowHeight() const { return height; }
    QString cellIdentifier() const { return QStringLiteral("SeparatorCell"); }
};

// The icon-size row of the Preferences window's View tab; the callback runs after a size is
// stored.
struct IconSizeSliderCellDTO {
    QString title;
    std::function<void()> onSliderValueChanged;
    QString buttonTitle;
    qreal height = 0;

    qreal rowHeight() const { return height; }
    QString cellIdentifier() const { return QStringLiteral("IconSizeSliderView"); }
};

// Two layout alternatives of a cell: the one with the higher priority is in force.
struct ConstraintPair {
    int first = 250;
    int second = 750;
    bool firstWins() const { return first > second; }
    void setFirstWins(bool wins) {
        first = wins ? 750 : 250;
        second = wins ? 250 : 750;
    }
};

}  // namespace uikit
