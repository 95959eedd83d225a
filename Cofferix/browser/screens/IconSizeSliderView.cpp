/*
 * Keeps a slider, a size label and the stored icon size in step. The stored size is loaded on
 * construction and again on configuration; after that, slider signals and the button take the same
 * steps: snap to a stop, update the label, store. When these steps set the slider themselves, its
 * signals are blocked, because `valueChanged` leads back into the storing path. Storing also
 * reports the size to analytics and then runs the owner's callback.
 */
#include "browser/screens/IconSizeSliderView.h"

#include <QGridLayout>
#include <QSignalBlocker>
#include <cmath>
#include <utility>

#include "analytics/Tracker.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/lists/CellRecords.h"
#include "uikit/lists/SettingsSlider.h"

namespace cofferix {
namespace {

uikit::LockerButtonDTO iconSizeButtonStyle() {
    return uikit::LockerButtonDTO({
        .buttonType = uikit::LockerButtonDTO::ButtonType::MomentaryPushIn,
        .fontSize = 12,
        .fontColor = QColor::fromRgbF(1, 1, 1, 0.85),
        .shouldUseShadows = true,
        .kernValue = 0,
        .backgroundColor = QColor::fromRgbF(0.388, 0.388, 0.392),
        .maskedCorners = uikit::AllCorners,
        .cornerRadius = 3,
        .borderWidth = 0,
        .borderColor = Qt::black,
        .horizontalInset = 18,
        .verticalInset = 2,
        .maximumLineHeight = 16,
        .handlesReturnKey = false,
        .alignment = uikit::LockerButtonDTO::Alignment::Center,
        .lineBreakMode = uikit::LockerButtonDTO::LineBreakMode::WordWrapping,
    });
}

}  // namespace

// Empty collaborators stand for the shared settings and the static tracker.
IconSizeSliderView::IconSizeSliderView(QWidget* parent) : IconSizeSliderView({}, parent) {}

IconSizeSliderView::IconSizeSliderView(Collaborators collaborators, QWidget* parent)
    : QWidget(parent),
      m_collaborators(std::move(collaborators)),
      m_titleLabel(new uikit::LockerLabel(this)),
      m_sliderPointsLabel(new uikit::LockerLabel(this)),
      m_slider(new uikit::SettingsSlider(uikit::SliderCellType::iconResize, this)),
      m_button(new uikit::LockerButton(this)),
      m_tickMarkLabelsContainer(new QWidget(this)) {
    // Must be settled before `loadStoredSize` at the constructor's end, which uses this pointer
    // without testing it.
    if (!m_collaborators.settings) {
        m_collaborators.settings = PersistentStorage::shared();
    }
    setObjectName(QStringLiteral("IconSizeSliderView"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_sliderPointsLabel->setObjectName(QStringLiteral("sliderPointsLabel"));
    m_slider->setObjectName(QStringLiteral("slider"));
    m_button->setObjectName(QStringLiteral("button"));
    m_tickMarkLabelsContainer->setObjectName(QStringLiteral("tickMarkLabelsContainer"));

    // Slider positions are indices into the table of sizes, not sizes: with seven entries the last
    // position is 6.
    const int stops = static_cast<int>(IconResizeSliderCalculator::iconSizes.size());
    m_slider->setRange(static_cast<int>(IconResizeSliderCalculator::sliderMinValue), stops - 1);
    m_slider->setTickInterval(1);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_titleLabel, 0, 0);
    layout->addWidget(m_slider, 0, 1);
    layout->addWidget(m_sliderPointsLabel, 0, 2);
    layout->addWidget(m_button, 0, 3);
    // Sharing column 1 with the slider keeps the container right below it and lets both stretch
    // together.
    layout->addWidget(m_tickMarkLabelsContainer, 1, 1);
    layout->setColumnStretch(1, 1);

    // Connected only after the range is set, so a value adjusted by `setRange` cannot reach the
    // settings.
    connect(m_slider, &QSlider::valueChanged, this, [this] { sliderValueDidChange(); });
    // A release on the stop the knob already shows still stores.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { sliderValueDidChange(); });
    connect(m_button, &QAbstractButton::clicked, this, [this] { buttonAction(); });
    loadStoredSize();
}

IconSizeSliderView::~IconSizeSliderView() = default;

void IconSizeSliderView::configure(const uikit::CellPresentable& record) {
    const auto* dto = record.as<uikit::IconSizeSliderCellDTO>();
    if (!dto) {
        return;
    }
    m_titleLabel->configure(dto->title, uikit::LockerLabelDTO::regular13White85());
    m_button->configure(dto->buttonTitle, iconSizeButtonStyle());
    // Replaced on each configuration: a row that is configured again reports to its latest record
    // only.
    m_onSliderValueChanged = dto->onSliderValueChanged;
    m_sliderPointsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Picks up a size stored since the constructor ran.
    loadStoredSize();
}

// Shows the saved size, or the default when none is saved. The label gets the number itself, the
// knob the stop that `tickIndex` gives for it.
void IconSizeSliderView::loadStoredSize() {
    const double size = m_collaborators.settings->get(defaultsKeys::iconSize)
                            .value_or(IconResizeSliderCalculator::defaultIconSize);
    // Showing the stored size is no choice of the user's: nothing is stored back.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(static_cast<int>(IconResizeSliderCalculator::tickIndex(size)));
    updatePointsLabel(size);
}

// Rounds to a whole number first, so 63.6 reads "64x64".
void IconSizeSliderView::updatePointsLabel(double size) {
    const QString points = QString::number(std::llround(size));
    m_sliderPointsLabel->configure(points + QLatin1Char('x') + points,
                                   uikit::LockerLabelDTO::regular13White60());
    m_sliderPointsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Runs on each change of value and once more on release. The snapped stop is written back with
// signals blocked, as the method would otherwise call itself through `valueChanged`.
void IconSizeSliderView::sliderValueDidChange() {
    const double size = IconResizeSliderCalculator::iconSize(m_slider->value());
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(static_cast<int>(IconResizeSliderCalculator::tickIndex(size)));
    }
    updatePointsLabel(size);
    // While the knob is held only the label follows. Qt clears the down state before it emits
    // `sliderReleased`, so the call made on release gets past this test and stores. A change
    // without a held knob, as by keyboard, stores at once.
    if (m_slider->isSliderDown()) {
        return;
    }
    storeSize(size);
}

// Blocking the signals keeps a reset to one store and one analytics event; otherwise the value
// change would store as well as the call at the end. A click with the default already showing
// still stores and reports.
void IconSizeSliderView::buttonAction() {
    const double size = IconResizeSliderCalculator::defaultIconSize;
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(static_cast<int>(IconResizeSliderCalculator::tickIndex(size)));
    }
    updatePointsLabel(size);
    storeSize(size);
}

// The setting is written first, so an owner that reads it in the callback runs after the write. An
// injected tracker replaces the static one and does not add to it.
void IconSizeSliderView::storeSize(double size) {
    m_collaborators.settings->set(defaultsKeys::iconSize, size);
    if (m_collaborators.trackViewModeSelection) {
        m_collaborators.trackViewModeSelection(ViewModeLabel::iconView, size);
    } else {
        Tracker::trackViewModeSelection(ViewModeLabel::iconView, size);
    }
    if (m_onSliderValueChanged) {
        m_onSliderValueChanged();
    }
}

}  // namespace cofferix
