#include "uikit/shell/KitServices.h"

#include <QtGlobal>

namespace uikit {
namespace {

KitSettings* g_settings = nullptr;
KitLogger* g_logger = nullptr;
ModalViewsCoordinatorProtocol* g_modalCoordinator = nullptr;
FileNameRules* g_fileNameRules = nullptr;

template <class Service>
Service& resolve(Service* service, const char* name) {
    if (!service) {
        qFatal("No %s registered", name);
    }
    return *service;
}

}  // namespace

void KitServices::registerSettings(KitSettings* settings) {
    g_settings = settings;
}
void KitServices::registerLogger(KitLogger* logger) {
    g_logger = logger;
}
void KitServices::registerModalCoordinator(ModalViewsCoordinatorProtocol* coordinator) {
    g_modalCoordinator = coordinator;
}
void KitServices::registerFileNameRules(FileNameRules* rules) {
    g_fileNameRules = rules;
}

KitSettings& KitServices::settings() {
    return resolve(g_settings, "KitSettings");
}
KitLogger& KitServices::logger() {
    return resolve(g_logger, "KitLogger");
}
ModalViewsCoordinatorProtocol& KitServices::modalCoordinator() {
    return resolve(g_modalCoordinator, "ModalViewsCoordinatorProtocol");
}
FileNameRules& KitServices::fileNameRules() {
    return resolve(g_fileNameRules, "FileNameRules");
}

}  // namespace uikit
