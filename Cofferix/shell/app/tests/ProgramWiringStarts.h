#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <string>

namespace wiringtest {

// What a person does in one start of the program, as a case of the child program:
//   "firstStart"     signs in through the browser, creates the identity (its first lockers are
//                    made), turns a folder into a locker through cofferix://new, quits with Ctrl+Q;
//   "lockAndUnlockStart"  unlocks, locks and unlocks again: every locker of the first start is
//                    listed each time and no first locker is made again;
//   "unlockedStart"  unlocks with the master password: every locker of the first start is
//                    listed, the folder's locker mounted; closes the window (the lockers are
//                    locked), opens it from the tray, signs out from the tray and quits;
//   "signInStart"    sees the sign-in screen;
//   "unlockedUntilKilledStart"  unlocks, finds nothing of the key in the Secret Service, writes
//                    the key's hex digits to "unlocked-key" in the home folder and waits for
//                    the parent to kill it;
//   "failedSyncStart"  unlocks; a run of the cloud locker ends with a failing file, which the
//                    locker records in the user's sync results;
//   "syncStateStart" unlocks: the cloud locker shows the stored failure, as does the tray; the
//                    deletion panel deletes the locker, its folder (through the program's
//                    removal) and its stored outcome;
//   "cloudLockerStart"  unlocks and makes a cloud locker in the create-locker panel: it lies in
//                    the user's cloud folder and the program's listing of that folder finds it.
//   "reconcilePassStart"  as "cloudLockerStart"; the creation runs one reconcile pass, which
//                    fetches the items once with the deleted ones and keeps the new locker; a
//                    locker the core makes without a folder here gets its folder at the next pass,
//                    is moved when the core renames it and removed when the core deletes it.
//   "cloudSyncStart" unlocks, mounts the cloud locker, writes a file into it and syncs it twice
//                    through the program's runner, the second time with the file offloaded.
//   "notificationHubStart"  unlocks; another user's share and its removal reach the hub.
// Every sign-in first gets forged callbacks (without the attempt's state), which change nothing.
// The account and the passwords come from the environment the parent sets. False for an
// unknown name.
bool registerStart(const std::string& name);

// What another process of the session reads without a prompt: `secret-tool` listing every item
// of the service the program writes, with attributes and secrets.
QByteArray secretServiceSeenByAnotherProcess();
// Whether that text holds the key of these hex digits, as bytes, hex or Base64, or the item an
// earlier version kept it in.
bool showsTheKey(const QByteArray& seen, const QByteArray& keyHex);

// Catches the pages the program hands to the desktop's browser.
class PageCatcher : public QObject {
    Q_OBJECT
public:
    QUrl page;
public slots:
    void open(const QUrl& url) { page = url; }
};

}  // namespace wiringtest
