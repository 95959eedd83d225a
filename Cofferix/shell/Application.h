#pragma once

#include <QApplication>

namespace cofferix {

// The application object. It adds nothing to Qt's: events and their handling are Qt's own.
class Application final : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
};

}  // namespace cofferix
