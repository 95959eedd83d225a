/*
 * Writes the chosen way of showing files into the settings, reports the choice and refreshes the
 * Preferences tab. Both entry points follow the same sequence, and the helpers pick for each step
 * the supplied collaborator or a default. The setting is written first, so the refresh at the end
 * runs after the change.
 */
#include "browser/actions/ViewTypeStore.h"

#include "VexoLogger/Logger.h"
#include "analytics/Tracker.h"
#include "browser/ports/PreferencesPresenting.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {
namespace {

PersistentStorage& viewTypeSettings(const ViewTypeStoreCollaborators& collaborators) {
    return collaborators.settings ? *collaborators.settings : *PersistentStorage::shared();
}

void reportShownLockerEvent(const ViewTypeStoreCollaborators& collaborators, EventAction action) {
    // Calling an empty std::function would throw std::bad_function_call, so the test sends the
    // event to the Tracker instead.
    if (collaborators.trackCurrentLockerEvent) {
        collaborators.trackCurrentLockerEvent(action, QString());
    } else {
        Tracker::trackCurrentLockerEvent(action, QString());
    }
}

void reportViewMode(const ViewTypeStoreCollaborators& collaborators, ViewModeLabel label,
                    double value) {
    if (collaborators.trackViewModeSelection) {
        collaborators.trackViewModeSelection(label, value);
    } else {
        Tracker::trackViewModeSelection(label, value);
    }
}

void refreshViewTab(const ViewTypeStoreCollaborators& collaborators) {
    // A missing window is an ordinary case: it is logged at debug level and the type stays stored.
    if (!collaborators.preferences) {
        vexo::appLogger().debug("No Preferences window to refresh",
                                vexo::LogCall{.function = "refreshSelectedTab()"});
        return;
    }
    if (collaborators.preferences->isViewTabActive()) {
        collaborators.preferences->refreshSelectedTab();
    }
}

}  // namespace

void storeViewTypeList(const ViewTypeStoreCollaborators& collaborators) {
    viewTypeSettings(collaborators).set(defaultsKeys::showListAsFiles, true);
    reportShownLockerEvent(collaborators, EventAction::showFilesAsListClickAction);
    // The list view has no icon size to send, so its report carries 0.
    reportViewMode(collaborators, ViewModeLabel::listView, 0);
    refreshViewTab(collaborators);
}

void storeViewTypeIcons(const ViewTypeStoreCollaborators& collaborators) {
    PersistentStorage& settings = viewTypeSettings(collaborators);
    settings.set(defaultsKeys::showListAsFiles, false);
    reportShownLockerEvent(collaborators, EventAction::showFilesAsIconsClickAction);
    // The test is for presence, not for a non-zero number: a stored 64 is sent as 64, and a stored
    // 0 is still reported.
    if (const std::optional<double> size = settings.get(defaultsKeys::iconSize)) {
        reportViewMode(collaborators, ViewModeLabel::iconView, *size);
    }
    refreshViewTab(collaborators);
}

}  // namespace cofferix
