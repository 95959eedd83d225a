#pragma once

#include <QString>
#include <optional>

namespace uikit {

enum class ToastKind { Success = 0, Error = 1, Warning = 2, Info = 3 };

std::optional<ToastKind> toastKindFromRawValue(int raw);

// A toast's content: how long it stays (seconds; 0 or less: until clicked), its icon and its line.
struct ToastNotificationDto {
    double dismissAfter = 0;
    ToastKind kind = ToastKind::Info;
    QString message;
};

}  // namespace uikit
