#pragma once

#include <QObject>
#include <QUrl>
#include <string>

namespace wiringtest {

// What a person does in one start of the program, as a case of the child program:
//   "firstStart"     signs in through the browser, creates the identity, turns a folder into a
//                    locker through cofferix://new, quits with Ctrl+Q;
//   "unlockedStart"  unlocks with the master password: the locker is listed and mounted; closes
//                    the window (the locker is locked), opens it from the tray, signs out from
//                    the tray and quits;
//   "signInStart"    sees the sign-in screen.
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
