/*
 * Builds the alert panel once and fills it from whatever content it is given. The constructor lays
 * out icon, texts and buttons at a fixed width, configure fills or hides each part and fits the
 * height, and presentAsSheet opens the result over a window. A press runs the action set for that
 * button and then closes the dialog. Call configure before presenting, because the constructor
 * sets no texts.
 */
#include "uikit/alerts/AlertViewController.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/support/KitImages.h"

namespace uikit {

namespace {

constexpr int kIconSide = 48;
constexpr int kPanelWidth = 260;
constexpr int kMargin = 20;

// A word wider than a line (a path, an address) gets break points after each character, so the
// label wraps it instead of cutting it off.
void breakOverlongWords(QLabel* label, int lineWidth) {
    // Widths are measured in the label's current font, so the label has to be configured before
    // this runs.
    const QFontMetrics metrics = label->fontMetrics();
    QStringList words = label->text().split(QLatin1Char(' '));
    bool changed = false;
    for (QString& word : words) {
        // A word exactly as wide as the line still fits. For this panel the line is 260 − 2 × 20 =
        // 220 pixels.
        if (metrics.horizontalAdvance(word) <= lineWidth) {
            continue;
        }
        QString breakable;
        for (const QChar character : word) {
            breakable += character;
            // U+200B is the zero width space: it shows nothing but allows a line break after the
            // character. The label's text is then longer than the text it was given.
            breakable += QChar(0x200B);
        }
        word = breakable;
        changed = true;
    }
    if (changed) {
        label->setText(words.join(QLatin1Char(' ')));
    }
}

struct AlertIcon {
    const char* image;
    const char* nameKey;  // what a screen reader says for it
};

AlertIcon alertIconOf(AlertStyle style) {
    switch (style) {
        case AlertStyle::warning:
            return {"alert_warning_icon", "alert_icon_warning"};
        case AlertStyle::critical:
            return {"alert_critical_icon", "alert_icon_critical"};
        // Leaves the switch to share the return below, which also gives a result for a value
        // outside the enum.
        case AlertStyle::informational:
            break;
    }
    return {"alert_info_icon", "alert_icon_information"};
}

}  // namespace

AlertViewController::AlertViewController()
    : m_iconImageView(new QLabel(this)),
      m_titleLabel(LockerLabel::makeWrapping(this)),
      m_subtitleLabel(LockerLabel::makeWrapping(this)),
      m_primaryButton(new LockerButton(this)),
      m_secondaryButton(new LockerButton),
      m_secondaryButtonRow(new QWidget(this)) {
    setObjectName(QStringLiteral("alertViewController"));
    m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_primaryButton->setObjectName(QStringLiteral("primaryButton"));
    m_secondaryButton->setObjectName(QStringLiteral("secondaryButton"));
    m_secondaryButtonRow->setObjectName(QStringLiteral("secondaryButtonRow"));

    // Without this a child widget does not paint the window colour set in the palette below.
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::panelBackground());
    setPalette(colors);
    setFixedWidth(kPanelWidth);

    m_iconImageView->setFixedSize(kIconSide, kIconSide);
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_subtitleLabel->setAlignment(Qt::AlignHCenter);
    // Held to the panel's line so a long text wraps onto more lines instead of asking for more
    // width than the panel has.
    m_titleLabel->setMaximumWidth(kPanelWidth - 2 * kMargin);
    m_subtitleLabel->setMaximumWidth(kPanelWidth - 2 * kMargin);
    m_primaryButton->setFixedHeight(kButtonHeight);
    m_secondaryButton->setFixedHeight(kButtonHeight);

    auto* rowLayout = new QVBoxLayout(m_secondaryButtonRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The button was created without a parent; the layout makes the row its parent, which then
    // also deletes it.
    rowLayout->addWidget(m_secondaryButton);
    // The row starts closed and configure opens it, so an alert with one button reserves no height
    // for a second.
    m_secondaryButtonRow->setFixedHeight(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(10);
    layout->addWidget(m_iconImageView, 0, Qt::AlignHCenter);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_subtitleLabel);
    layout->addSpacing(6);
    layout->addWidget(m_primaryButton);
    layout->addWidget(m_secondaryButtonRow);

    // The action is read at the press and not here, so it can be set or replaced after
    // construction.
    connect(m_primaryButton, &QPushButton::clicked, this, [this] { pressed(primaryButtonAction); });
    connect(m_secondaryButton, &QPushButton::clicked, this,
            [this] { pressed(secondaryButtonAction); });
}

// The look of the first button when there is a second one, which then takes the primary style
// itself.
LockerButtonDTO AlertViewController::firstOfTwoButtonStyle() {
    LockerButtonDTO::Spec spec;
    spec.fontSize = 12;
    spec.fontColor = Palette::white();
    spec.weight = FontWeight::Medium;
    spec.shouldUseShadows = true;
    spec.backgroundColor = Palette::graphite();
    spec.cornerRadius = 6;
    spec.borderColor = Palette::black15();
    spec.horizontalInset = 16;
    spec.verticalInset = 2;
    spec.handlesReturnKey = true;
    return LockerButtonDTO(spec);
}

void AlertViewController::configure(const AlertInformationDataProviding& content) {
    const AlertIcon icon = alertIconOf(alertStyleOf(content));
    m_iconName = QString::fromLatin1(icon.image);
    // The pixel ratio goes along with the logical size, so the picture can suit a dense screen.
    m_iconImageView->setPixmap(KitImages::pixmap(m_iconName, QSize(kIconSide, kIconSide),
                                                 m_iconImageView->devicePixelRatioF()));
    m_iconImageView->setAccessibleName(localizedString(QString::fromLatin1(icon.nameKey)));
    m_titleLabel->configure(content.title, LockerLabelDTO::medium13White85());
    m_subtitleLabel->configure(content.subtitle, LockerLabelDTO::regular11White60());
    // Matters when the panel is filled again: a label hidden for an earlier content would
    // otherwise stay hidden.
    if (content.subtitle) {
        m_subtitleLabel->show();
    }
    const bool two = content.secondButtonTitle.has_value();
    if (content.firstButtonTitle) {
        m_primaryButton->configure(*content.firstButtonTitle,
                                   two ? firstOfTwoButtonStyle() : LockerButtonDTO::primary());
    }
    if (two) {
        LockerButtonDTO style = LockerButtonDTO::primary();
        // With the flag set to true the second button gives up the Return key, which leaves it to
        // the first.
        style.handlesReturnKey = !content.firstButtonAnswersReturn;
        m_secondaryButton->configure(*content.secondButtonTitle, style);
    }
    m_primaryButton->setVisible(content.firstButtonTitle.has_value());
    m_secondaryButton->setVisible(two);
    // The height is set along with the visibility, because the row is a widget of its own with a
    // fixed height that hiding the button does not change.
    m_secondaryButtonRow->setFixedHeight(two ? kButtonHeight : 0);
    for (QLabel* label :
         {static_cast<QLabel*>(m_titleLabel), static_cast<QLabel*>(m_subtitleLabel)}) {
        // Has to follow both configure calls, which bring in the content's own text. Each refill
        // therefore starts without the break points of the last one.
        breakOverlongWords(label, kPanelWidth - 2 * kMargin);
    }
    // The width is fixed, so this changes the height to suit the wrapped texts and the visible
    // buttons.
    adjustSize();
}

int AlertViewController::secondaryButtonRowHeight() const {
    // setFixedHeight sets the minimum and maximum alike, so the maximum gives the intended height
    // even before a layout has run.
    return m_secondaryButtonRow->maximumHeight();
}

void AlertViewController::presentAsSheet(QWidget* screen) {
    // Makes the panel a window attached to the screen's top-level window, which from then on owns
    // it; with a null screen it has no parent. setParent also hides the widget, so open() has to
    // come after it.
    setParent(screen ? screen->window() : nullptr, Qt::Sheet | Qt::Dialog);
    setWindowModality(Qt::WindowModal);
    open();
}

// The action runs while the dialog is still open, and an unset one is skipped. It must not delete
// the panel, because accept() is called on it afterwards.
void AlertViewController::pressed(const std::function<void()>& action) {
    if (action) {
        action();
    }
    accept();
}

}  // namespace uikit
