#pragma once

#include <QWidget>

namespace uikit {
class BuildVersionLabel;
}

namespace cofferix {

// "Build: " and the build number, inset 14 at the leading edge and 4 at the others.
class BuildVersionView : public QWidget {
    Q_OBJECT
public:
    explicit BuildVersionView(QWidget* parent = nullptr);

    uikit::BuildVersionLabel* label() const { return m_label; }

private:
    uikit::BuildVersionLabel* m_label;
};

}  // namespace cofferix
