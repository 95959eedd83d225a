/*
 * Three fixed ids that differ in the last digit alone, so tests can tell several lockers apart.
 */
#pragma once

#include <QString>

namespace lockerstest {

inline const QString kUuidA = QStringLiteral("0a7f3c52-1c1e-4b9e-9c52-7f1a2b3c4d01");
inline const QString kUuidB = QStringLiteral("0a7f3c52-1c1e-4b9e-9c52-7f1a2b3c4d02");
inline const QString kUuidC = QStringLiteral("0a7f3c52-1c1e-4b9e-9c52-7f1a2b3c4d03");

}  // namespace lockerstest
