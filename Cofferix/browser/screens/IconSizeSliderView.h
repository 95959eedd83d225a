#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "browser/actions/IconResizeSliderCalculator.h"
#include "common/analytics/EventLabels.h"
#include "uikit/lists/CellPresentable.h"

namespace uikit {
class LockerButton;
class LockerLabel;
class SettingsSlider;
}  // namespace uikit

namespace cofferix {

class PersistentStorage;

// The Preferences row that picks the grid's icon size: a seven-stop slider, the size as
// "128x128", and a button that restores 64. A drag shows every stop it passes; the size is
// stored under "iconSize" and reported when the slider is released. GUI thread.
class IconSizeSliderView : public QWidget, public uikit::CellPresenting {
    Q_OBJECT
public:
    struct Collaborators {
        // The shared settings when null.
        std::shared_ptr<PersistentStorage> settings;
        // Tracker::trackViewModeSelection when empty.
        std::function<void(ViewModeLabel, double)> trackViewModeSelection;
    };

    explicit IconSizeSliderView(QWidget* parent = nullptr);
    IconSizeSliderView(Collaborators collaborators, QWidget* parent = nullptr);
    ~IconSizeSliderView() override;

    // Only an IconSizeSliderCellDTO is taken; any other record changes nothing.
    void configure(const uikit::CellPresentable& record) override;

    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    uikit::LockerLabel* sliderPointsLabel() const { return m_sliderPointsLabel; }
    uikit::SettingsSlider* slider() const { return m_slider; }
    uikit::LockerButton* button() const { return m_button; }
    QWidget* tickMarkLabelsContainer() const { return m_tickMarkLabelsContainer; }

private:
    void loadStoredSize();
    void updatePointsLabel(double size);
    void sliderValueDidChange();
    void buttonAction();
    void storeSize(double size);

    Collaborators m_collaborators;
    // The row's own children, living as long as it.
    uikit::LockerLabel* m_titleLabel;
    uikit::LockerLabel* m_sliderPointsLabel;
    uikit::SettingsSlider* m_slider;
    uikit::LockerButton* m_button;
    QWidget* m_tickMarkLabelsContainer;
    std::function<void()> m_onSliderValueChanged;
};

}  // namespace cofferix
