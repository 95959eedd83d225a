/*
 * Offers the panel's two heading labels through accessors, so that their owner can set the texts.
 */
#pragma once

#include <QWidget>

namespace uikit {
class LockerLabel;
}

namespace cofferix {

// The read-only error panel's title and subtitle.
class ReadOnlyErrorHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit ReadOnlyErrorHeaderView(QWidget* parent = nullptr);

    // The widget tree owns both labels; callers may configure them but must not delete them.
    uikit::LockerLabel* topTitle() const { return m_topTitle; }
    uikit::LockerLabel* descriptionLabel() const { return m_descriptionLabel; }

private:
    QWidget* m_contentView = nullptr;
    uikit::LockerLabel* m_topTitle = nullptr;
    uikit::LockerLabel* m_descriptionLabel = nullptr;
};

}  // namespace cofferix
