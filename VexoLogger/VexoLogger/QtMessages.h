#pragma once

namespace vexo {

// Sends qDebug, qInfo, qWarning, qCritical and qFatal to appLogger at debug, info, warning and
// error (fatal too, written out before Qt ends the process), with Qt's function text. Call once
// at start.
void installQtMessageHandler();

}  // namespace vexo
