#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "foundation/ServiceName.h"

namespace cofferix {

// Stands for the core library's logging in the dependency set: its entry says the core log was
// set up. Nothing looks it up.
class CXCoreLoggerProtocol {
public:
    virtual ~CXCoreLoggerProtocol() = default;
};

class CXCoreLogger final : public CXCoreLoggerProtocol {
public:
    // The core log of a run started at `now`: `home` + "/Cofferix/CXCoreLogs/" + the time to the
    // second in `locale`'s digits and calendar + ".txt". Plain concatenation: `home` has no
    // trailing separator.
    static QString logFilePath(const QString& home, const QDateTime& now, const QLocale& locale);
    // Under the user's home folder, now, in the user's locale.
    static QString logFilePath();

    // Makes the folder of `path` (mode 0700: the core log names lockers and files; the core
    // creates no folders), then starts the core's log there, debug mode off. Whether the core
    // could start it is not looked at: without it the run goes on without a core log.
    static void startCoreLog(const QString& path);
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CXCoreLoggerProtocol);
