#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace cofferix {

// Reports user input to a window and its children: keys, mouse buttons, wheel, touch, drag and
// drop, context menus. Pointer moves, enter and leave, and Qt's own events (timers, paint,
// layout, polish) arrive all the time and would keep the autolock from ever firing, so they do
// not count.
class UserActivityFilter final : public QObject {
    Q_OBJECT
public:
    // Watches every event of the application and reports those aimed at `window`'s widgets.
    UserActivityFilter(QWidget* window, std::function<void()> onActivity);
    ~UserActivityFilter() override;

    static bool countsAsUserActivity(QEvent::Type type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_onActivity;
};

}  // namespace cofferix
