#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include "foundation/DeploymentConfig.h"

namespace integrationtest {

// The project (and update channel) of this test program's run at the emulator.
const QString& runProject();
QString freshProject();
QString projectURL(const QString& project);

// The deployment: the emulator's services under runProject(), its CA, keys and the test
// environment addresses.
cofferix::DeploymentConfig emulatorDeployment();

// The project's crash reports as the emulator keeps them.
nlohmann::json crashReports(const QString& project);

}  // namespace integrationtest
