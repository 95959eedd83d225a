#pragma once

#include <QPushButton>
#include <optional>

#include "uikit/style/LockerButtonDTO.h"

namespace uikit {

// The location button of the file details: a graphite rounded button with a light edge line,
// its image and title drawn from the left.
class LocationButton : public QPushButton {
    Q_OBJECT
public:
    explicit LocationButton(QWidget* parent = nullptr);

    // Takes the style's radius and title fields; the fill is always graphite.
    void configure(const QString& title, const LockerButtonDTO& style);

    const std::optional<LockerButtonDTO>& dto() const { return m_dto; }
    static constexpr qreal kShadowBlurRadius = 1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<LockerButtonDTO> m_dto;
};

}  // namespace uikit
