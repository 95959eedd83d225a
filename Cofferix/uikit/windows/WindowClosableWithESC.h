#pragma once

#include <QMainWindow>

namespace uikit {

// A secondary window that closes on Escape while closeWithEscEnabled is set (the default);
// otherwise Escape goes on to the usual handling.
class WindowClosableWithESC : public QMainWindow {
    Q_OBJECT
public:
    explicit WindowClosableWithESC(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    bool closeWithEscEnabled() const { return m_closeWithEscEnabled; }
    void setCloseWithEscEnabled(bool enabled) { m_closeWithEscEnabled = enabled; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_closeWithEscEnabled = true;
};

}  // namespace uikit
