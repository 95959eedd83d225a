/*
 * Joins the dialog driver to an engine that reports to it. The driver is declared before the
 * engine, so it is built first and outlives the engine that calls it.
 */
#include "shell/updates/StandardUpdaterController.h"

#include "VexoLogger/Logger.h"

namespace cofferix {

StandardUpdaterController::StandardUpdaterController(UpdateEngineConfiguration configuration,
                                                     DialogPresenter& dialogs,
                                                     UpdateRelaunching& relauncher,
                                                     vexo::Logger& logger)
    : m_driver(dialogs, logger), m_engine(std::move(configuration), m_driver, relauncher) {
    QString reason;
    // This only examines the configuration. A problem is logged here, and each later check reports
    // it through the driver.
    if (!m_engine.startUpdater(&reason)) {
        logger.error("The updater cannot start: " + reason.toStdString());
    }
}

void StandardUpdaterController::checkForUpdates(QObject*) {
    m_engine.checkForUpdates();
}

}  // namespace cofferix
