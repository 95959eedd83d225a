#pragma once

#include <QString>
#include <QUrl>

namespace cofferix {

// Makes the folder that holds a user's cloud lockers. Main thread.
class CloudDirectoryProvider {
public:
    virtual ~CloudDirectoryProvider() = default;
    // "<home>/Cofferix/.cloud/<user id>", made with its parents when missing. A folder that
    // cannot be made is still returned: creating a locker in it fails later, where it is told.
    virtual QUrl makeLockerDirectory(const QString& userId) = 0;
};

// Until the sync orchestration's provider lands: makes the folder below the given home folder.
class HomeCloudDirectoryProvider final : public CloudDirectoryProvider {
public:
    explicit HomeCloudDirectoryProvider(QString home) : m_home(std::move(home)) {}
    QUrl makeLockerDirectory(const QString& userId) override;

private:
    QString m_home;
};

}  // namespace cofferix
