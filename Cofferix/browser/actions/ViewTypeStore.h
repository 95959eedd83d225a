#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "common/analytics/EventAction.h"
#include "common/analytics/EventLabels.h"

namespace cofferix {

class PersistentStorage;
class PreferencesPresenting;

// What storing the view type reaches. Every member may be left empty: the shared settings, the
// Tracker's reports, and no Preferences window (nothing to refresh).
struct ViewTypeStoreCollaborators {
    std::shared_ptr<PersistentStorage> settings;
    std::shared_ptr<PreferencesPresenting> preferences;
    std::function<void(EventAction, const QString&)> trackCurrentLockerEvent;
    std::function<void(ViewModeLabel, double)> trackViewModeSelection;
};

// Stores the list view as the chosen one ("showListAsFiles" true), reports it, and refreshes the
// Preferences window's View tab when that is the tab shown. GUI thread.
void storeViewTypeList(const ViewTypeStoreCollaborators& collaborators);
// The same for the icon grid ("showListAsFiles" false); the view-mode report carries the stored
// "iconSize" and is left out while none is stored.
void storeViewTypeIcons(const ViewTypeStoreCollaborators& collaborators);

}  // namespace cofferix
