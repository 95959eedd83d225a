#pragma once

#include <optional>

class QWidget;

namespace cofferix {

enum class OnboardingLockerType { local, cloud };

// What the centre scene's main controller offers the tour.
struct OnboardingCenterSceneAnchors {
    // The empty-state view's stack; null while there is no empty-state view.
    QWidget* emptyScreenStackView = nullptr;
    bool isEmptyStateViewVisible = false;
    // The file list's first item view (the grid's first item, the list's first row, or the grid
    // or list itself when it is empty); null without a data source or without that view.
    QWidget* firstItemView = nullptr;
};

// The main window's split view as the tour sees it: the views its tooltips point at. The file
// browser's split view implements it; a split view without it offers no anchors. Every answer is
// looked up again at each step, and is null (or none) while that view does not exist. GUI thread.
class OnboardingAnchorsProviding {
public:
    virtual ~OnboardingAnchorsProviding() = default;

    // The cell of the left sidebar's first locker row of this type.
    virtual QWidget* firstLockerCellView(OnboardingLockerType type) const = 0;
    // None while there is no centre scene.
    virtual std::optional<OnboardingCenterSceneAnchors> centerSceneMainController() const = 0;
    // The view of the toolbar's lock item.
    virtual QWidget* lockToolbarItemView() const = 0;
};

}  // namespace cofferix
