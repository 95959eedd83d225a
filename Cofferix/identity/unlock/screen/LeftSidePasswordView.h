#pragma once

#include <QWidget>

class QLabel;

namespace cofferix {

// The unlock screen's left pane: the lock artwork over a gradient.
class LeftSidePasswordView : public QWidget {
    Q_OBJECT
public:
    explicit LeftSidePasswordView(QWidget* parent = nullptr);

    QLabel* outerImageView() const { return m_outerImageView; }
    QWidget* gradientView() const { return m_gradientView; }

private:
    QWidget* m_gradientView;
    QLabel* m_outerImageView;
};

}  // namespace cofferix
