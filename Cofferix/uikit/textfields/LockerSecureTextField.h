#pragma once

#include "uikit/controls/LockerLabel.h"
#include "uikit/textfields/LockerTextFieldBase.h"

namespace uikit {

// The kit's password field: masked text in 21-pixel thin type, with a placeholder label of its
// own that hides while the field holds text.
class LockerSecureTextField : public LockerTextFieldBase {
    Q_OBJECT
public:
    static constexpr int kPlaceholderLeading = 4;
    static constexpr int kPlaceholderHeight = 20;
    static constexpr int kPlaceholderCenterOffset = -1;

    explicit LockerSecureTextField(QWidget* parent = nullptr);

    const QString& customPlaceholder() const { return m_customPlaceholder; }
    // Sets the placeholder label's text.
    void setCustomPlaceholder(const QString& placeholder);
    LockerLabel* customPlaceholderView() const { return m_placeholderView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updatePlaceholderVisibility();
    void placePlaceholder();

    LockerLabel* m_placeholderView;
    QString m_customPlaceholder;
};

}  // namespace uikit
