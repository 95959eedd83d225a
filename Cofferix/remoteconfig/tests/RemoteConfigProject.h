#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QUuid>
#include <nlohmann/json.hpp>

#include "api/testing/EmulatorAccount.h"

namespace remoteconfigtest {

// A project of the emulator's remote-configuration service of the case's own.
struct Project {
    QString name = QUuid::createUuid().toString(QUuid::Id128).left(16);
    QString baseURL() const { return apitest::emulator().origin + "/projects/" + name; }
    QString path() const { return "/projects/" + name + "/v1/values"; }
    void set(const nlohmann::json& values) const {
        ASSERT_EQ(apitest::emulatorCall("POST", "/_emulator/remote-config?project=" + name,
                                        nlohmann::json{{"values", values}})
                      .status,
                  200);
    }
    std::size_t fetches() const { return apitest::loggedRequests(path()).size(); }
};

// Nothing listens on port 1 of the loopback: a start without network.
inline const QString kOffline = QStringLiteral("https://127.0.0.1:1");

}  // namespace remoteconfigtest
