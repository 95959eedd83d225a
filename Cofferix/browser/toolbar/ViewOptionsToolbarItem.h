#pragma once

#include <QIcon>
#include <QList>
#include <QWidgetAction>
#include <memory>

#include "browser/toolbar/ToolbarInteractionHandlerResult.h"

class QHBoxLayout;

namespace uikit {
class GradientBackgroundView;
}

namespace cofferix {

class PersistentStorage;
class ToolbarSegmentButton;
class ViewSwitchHandler;

// The toolbar's icons | list control: one segment per image, the stored choice checked at the
// start and after every switch, whoever makes it. A segment's click reports the view type to the
// interaction, which runs the switch. GUI thread.
class ViewOptionsToolbarItem : public QWidgetAction {
    Q_OBJECT
public:
    // `settings` gives "showListAsFiles" (the shared settings when null).
    ViewOptionsToolbarItem(LockerToolbarItemType viewType, const QList<QIcon>& images,
                           const QString& leftToolTip, const QString& rightToolTip,
                           ViewSwitchHandler& viewSwitchHandler, ToolbarInteraction interaction,
                           std::shared_ptr<PersistentStorage> settings = nullptr,
                           QObject* parent = nullptr);

    uikit::GradientBackgroundView* gradientBackground() const { return m_gradientBackground; }
    QList<ToolbarSegmentButton*> segments() const;
    // The segment that is on; -1 when none is.
    int selectedSegment() const;

    // A segment's click: checks it and reports its tag (0 icons, 1 list, none otherwise).
    void updateViewType(ToolbarSegmentButton* sender);

private:
    void selectSegment(int index);

    LockerToolbarItemType m_type;
    ToolbarInteraction m_interaction;
    uikit::GradientBackgroundView* m_gradientBackground;
    QHBoxLayout* m_stackView;
};

}  // namespace cofferix
