#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <functional>
#include <vector>

namespace cofferix {

// Broadcasts an owner's events to every listener that implements the delegate interface P.
// Members are QObjects held weakly: one that is destroyed without remove() is no longer called.
// Members are told apart by identity and kept once. GUI thread only.
template <class P>
class MulticastDelegate {
public:
    // `delegate` must be a QObject that implements P; anything else is ignored.
    void add(P* delegate) {
        assertGuiThread();
        QObject* object = dynamic_cast<QObject*>(delegate);
        if (!object || indexOf(object) >= 0) {
            return;
        }
        m_members.push_back({object, delegate});
    }

    void remove(P* delegate) {
        assertGuiThread();
        const int index = indexOf(dynamic_cast<QObject*>(delegate));
        if (index >= 0) {
            m_members.erase(m_members.begin() + index);
        }
    }

    // Calls `call` once for each member alive when the broadcast starts, from the last added to
    // the first, synchronously. Members added meanwhile wait for the next broadcast; a member
    // removed meanwhile is still called, unless it was destroyed.
    void invoke(const std::function<void(P&)>& call) {
        assertGuiThread();
        std::erase_if(m_members, [](const Member& member) { return member.object.isNull(); });
        const std::vector<Member> snapshot = m_members;
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
            if (!it->object.isNull()) {
                call(*it->delegate);
            }
        }
    }

    bool isEmpty() const {
        return std::none_of(m_members.begin(), m_members.end(),
                            [](const Member& member) { return !member.object.isNull(); });
    }

private:
    struct Member {
        QPointer<QObject> object;
        P* delegate;
    };

    int indexOf(const QObject* object) const {
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            if (m_members[i].object == object) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    static void assertGuiThread() {
        Q_ASSERT_X(!QCoreApplication::instance() ||
                       QThread::currentThread() == QCoreApplication::instance()->thread(),
                   "MulticastDelegate", "used off the GUI thread");
    }

    std::vector<Member> m_members;
};

}  // namespace cofferix
