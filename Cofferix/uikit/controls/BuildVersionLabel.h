#pragma once

#include <QLabel>

namespace uikit {

// "Build: " and the application's build version, in bold system red.
class BuildVersionLabel : public QLabel {
    Q_OBJECT
public:
    explicit BuildVersionLabel(QWidget* parent = nullptr);

    // The build version the application was given (QCoreApplication::applicationVersion), or an
    // empty text.
    static QString buildVersion();
};

}  // namespace uikit
