#pragma once

#include <QRect>
#include <QString>
#include <functional>

#include "shell/tray/TrayPorts.h"

namespace cofferix::testing {

// The tray's icon as a desktop's tray would show it: what it was last given, and how often.
class RecordingStatusItem final : public StatusItemPort {
public:
    void setImage(const QString& name) override {
        image = name;
        ++updates;
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    QRect geometry() const override { return QRect(100, 0, 24, 24); }
    void setActivationHandler(std::function<void()> handler) override {
        activate = std::move(handler);
    }

    QString image;
    QString toolTip;
    std::function<void()> activate;
    int updates = 0;
};

}  // namespace cofferix::testing
