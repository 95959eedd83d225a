#pragma once

#include <QList>
#include <QUrl>

#include "foundation/ServiceName.h"

namespace cofferix {

// Whether the files to add all come from mounted lockers, which chooses the text of the question
// about the sources.
class AddFilesToLockerSourceCheckServiceProtocol {
public:
    virtual ~AddFilesToLockerSourceCheckServiceProtocol() = default;
    // True for an empty list.
    virtual bool allFilesAreInLockers(const QList<QUrl>& urls) const = 0;
};

// By the mount table: every URL lies at or below a mounted locker's mount point. Reads the
// mount table; safe from any thread.
class AddFilesToLockerSourceCheckService final : public AddFilesToLockerSourceCheckServiceProtocol {
public:
    bool allFilesAreInLockers(const QList<QUrl>& urls) const override;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, AddFilesToLockerSourceCheckServiceProtocol);
