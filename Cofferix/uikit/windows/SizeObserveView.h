#pragma once

#include <QWidget>
#include <functional>

namespace uikit {

// Reports every change of its geometry (position or size) as it now stands.
class SizeObserveView : public QWidget {
    Q_OBJECT
public:
    explicit SizeObserveView(QWidget* parent = nullptr);

    std::function<void(const QRect&)> onFrameChange;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void report();
};

}  // namespace uikit
