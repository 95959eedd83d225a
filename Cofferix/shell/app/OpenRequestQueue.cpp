#include "shell/app/OpenRequestQueue.h"

namespace cofferix {

void OpenRequestQueue::push(QList<QUrl> urls) {
    if (urls.isEmpty()) {
        return;
    }
    if (!m_handler) {
        m_waiting.append(std::move(urls));
        return;
    }
    m_handler(urls);
}

void OpenRequestQueue::setHandler(Handler handler) {
    // A request handled here may push another: it waits behind the ones already waiting.
    while (!m_waiting.isEmpty()) {
        const QList<QUrl> next = m_waiting.takeFirst();
        handler(next);
    }
    m_handler = std::move(handler);
}

}  // namespace cofferix
