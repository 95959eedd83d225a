#pragma once

#include <QList>
#include <QUrl>
#include <functional>

namespace cofferix {

// Open requests that come before the launch has finished wait here and then go, in order, to the
// handler; none is lost and none ends the process. GUI thread.
class OpenRequestQueue {
public:
    using Handler = std::function<void(const QList<QUrl>&)>;

    // Before the handler is set the request waits; afterwards it is handled at once.
    void push(QList<QUrl> urls);
    // Hands every waiting request to `handler`, in order, then each new one.
    void setHandler(Handler handler);
    bool isWaiting() const { return !m_handler; }

private:
    QList<QList<QUrl>> m_waiting;
    Handler m_handler;
};

}  // namespace cofferix
