#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace cofferix {

// Shows a file selected in the desktop's file manager: org.freedesktop.FileManager1's
// ShowItems, or, when no program owns that name or the call fails, the file's folder opened
// with the desktop's default program. Never waits for the file manager. GUI thread.
class FileRevealer final : public QObject {
    Q_OBJECT
public:
    explicit FileRevealer(QDBusConnection bus, QObject* parent = nullptr);
    void reveal(const QString& path);

private:
    QDBusConnection m_bus;
};

}  // namespace cofferix
