#pragma once

#include <QObject>

namespace uikit {

// Whether the main window's split view takes the mouse. Screens that must block it switch it off
// while they are shown and on again afterwards. One process-wide instance, main thread only.
class SplitViewSettings : public QObject {
    Q_OBJECT
public:
    static SplitViewSettings& shared();

    bool shouldEnableDividers() const { return m_shouldEnableDividers; }
    void setShouldEnableDividers(bool enabled);

signals:
    void shouldEnableDividersChanged(bool enabled);

private:
    SplitViewSettings() = default;
    bool m_shouldEnableDividers = true;
};

}  // namespace uikit
