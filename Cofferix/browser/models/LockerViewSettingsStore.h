#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

namespace cofferix {

class PersistentStorage;

// What must re-apply the path-bar setting when it changes; it reads the new value itself.
class PathBarSettingListener {
public:
    virtual ~PathBarSettingListener() = default;
    virtual void pathBarSettingDidChange() = 0;
};

// The application-wide view settings that several screens follow at once: the visibility of the
// path bar ("showPathBar", absent: hidden). Listeners are held weakly through their QObject, so a
// screen destroyed after registering (a new main view after a new sign-in) is skipped and
// dropped rather than called. Main thread only.
class LockerViewSettingsStore {
public:
    explicit LockerViewSettingsStore(std::shared_ptr<PersistentStorage> storage);

    // The store over PersistentStorage::shared(), made on first use.
    static LockerViewSettingsStore& shared();

    // Read from the settings at each call.
    bool isPathBarVisible() const;
    // Appends `listener`, whose lifetime `owner` tracks (usually the same object); a listener
    // added twice is told twice.
    void addPathBarSettingListener(PathBarSettingListener& listener, QObject& owner);
    template <class Listener>
    void addPathBarSettingListener(Listener& listener) {
        addPathBarSettingListener(listener, listener);
    }
    // Stores the negation of the setting, then tells every live listener, in registration order.
    void togglePathBarVisibility();

private:
    struct Registration {
        PathBarSettingListener* listener;
        QPointer<QObject> owner;
    };

    std::shared_ptr<PersistentStorage> m_storage;
    std::vector<Registration> m_listeners;
};

}  // namespace cofferix
