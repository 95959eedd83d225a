#pragma once

#include <QWidget>

namespace uikit {

class SpinnerIndicator;

// A full-window screen with a spinning indicator in the middle, on the dark screen gradient.
class SpinnerViewController : public QWidget {
    Q_OBJECT
public:
    explicit SpinnerViewController(QWidget* parent = nullptr);

    SpinnerIndicator* spinner() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpinnerIndicator* m_spinner;
};

}  // namespace uikit
