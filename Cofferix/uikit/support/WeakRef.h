#pragma once

#include <QObject>
#include <QPointer>

namespace uikit {

// A weak reference to a listener or delegate interface implemented by a QObject: it reads as
// null once the object is destroyed, so an owner never calls into a closed screen.
template <class Interface>
class WeakRef {
public:
    WeakRef() = default;
    // `target` must be a QObject that implements Interface (or null).
    WeakRef(Interface* target) : m_object(dynamic_cast<QObject*>(target)) {}  // NOLINT

    Interface* get() const {
        return m_object ? dynamic_cast<Interface*>(m_object.data()) : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    Interface* operator->() const { return get(); }

private:
    QPointer<QObject> m_object;
};

}  // namespace uikit
