#pragma once

#include <QWidget>

namespace uikit {
class LockerLabel;
}

namespace cofferix {

// The warning line of the read-only error panel: what happens to the local changes.
class SyncErrorWarningView : public QWidget {
    Q_OBJECT
public:
    explicit SyncErrorWarningView(QWidget* parent = nullptr);

    uikit::LockerLabel* textLabel() const { return m_textLabel; }

private:
    QWidget* m_contentView = nullptr;
    uikit::LockerLabel* m_textLabel = nullptr;
};

}  // namespace cofferix
