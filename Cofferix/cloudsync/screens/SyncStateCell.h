#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>

#include "uikit/lists/CellPresentable.h"

class QLabel;

namespace uikit {
class LockerLabel;
}

namespace cofferix {

// The popover's first row, the overall sync state of the cloud lockers: its image, turning
// while the lockers sync, and its title on one line cut at the end.
class SyncStateCell : public QWidget, public uikit::CellPresenting {
    Q_OBJECT
public:
    // `imageNamed` gives the image of a record's image name.
    explicit SyncStateCell(std::function<QIcon(const QString&)> imageNamed,
                           QWidget* parent = nullptr);
    // Takes only a SyncStateCellDTO.
    void configure(const uikit::CellPresentable& record) override;

    QLabel* imageView() const { return m_imageView; }
    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    bool isAnimationRunning() const { return m_isAnimationRunning; }
    bool shouldAnimate() const { return m_shouldAnimate; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTitle();
    // Starts the spin while it should run, stops it otherwise.
    void updateAnimation();

    std::function<QIcon(const QString&)> m_imageNamed;
    QLabel* m_imageView;
    uikit::LockerLabel* m_titleLabel;
    QString m_title;
    bool m_isAnimationRunning = false;
    bool m_shouldAnimate = false;
};

}  // namespace cofferix
