#pragma once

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
//   "failedSyncStart"  unlocks; a run of the cloud locker ends with a failing file, which the
//                    locker records in the user's sync results;
//   "syncStateStart" unlocks: the cloud locker shows the stored failure, as does the tray; the
//                    deletion panel deletes the locker and its stored outcome.
// The account and the passwords come from the environment the parent sets. False for an
// unknown name.
bool registerStart(const std::string& name);

// Catches the pages the program hands to the desktop's browser.
class PageCatcher : public QObject {
    Q_OBJECT
public:
    QUrl page;
public slots:
    void open(const QUrl& url) { page = url; }
};

}  // namespace wiringtest
