/*
 * Maps each state of the forced-update screen to what is shown and to the analytics-style event
 * action that goes with it. forState() takes a row of string keys from keys() and turns it into
 * localized texts and an image, while eventAction() is a separate switch over the same states. A
 * new state therefore needs a case in both.
 */
#include "forceupdate/ForceUpdateStateContent.h"

#include "common/images/NamedImages.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

struct Keys {
    const char* title;
    const char* description;
    const char* image;
    const char* primary;    // nullptr: no button row
    const char* secondary;  // nullptr: none
    bool activity;
};

// The switch has no default, so compilers that check enum coverage can point out a state without a
// case.
Keys keys(ForceUpdateState state) {
    switch (state) {
        case ForceUpdateState::update:
            return {"force_update_app_title",  "force_update_app_description", "force_update_app",
                    "force_update_update_now", "force_update_quit_app",        false};
        case ForceUpdateState::downloading:
            // The only state with no buttons, and the only one that sets the activity flag.
            return {"force_update_downloading_title",
                    "force_update_downloading_description",
                    "force_update_download",
                    nullptr,
                    nullptr,
                    true};
        case ForceUpdateState::error:
            return {"force_update_error_title", "force_update_error_description",
                    "force_update_error",       "force_update_error_download_app",
                    "force_update_quit_app",    false};
        case ForceUpdateState::restart:
            return {"force_update_restart_title", "force_update_restart_description",
                    "force_update_restart",       "force_update_restart_app",
                    "force_update_quit_app",      false};
    }
    // Reached only by a value outside the enumerators. The recursion ends after one step, because
    // update returns inside the switch.
    return keys(ForceUpdateState::update);
}

// Null becomes nullopt, not an empty text, so a missing button stays distinct from one whose label
// is empty.
std::optional<QString> translated(const char* key) {
    if (!key) {
        return std::nullopt;
    }
    return uikit::localizedString(QString::fromLatin1(key));
}

}  // namespace

// The result is filled by position, so this order has to match the fields of
// ForceUpdateStateContent.
ForceUpdateStateContent ForceUpdateStateContent::forState(ForceUpdateState state) {
    const Keys k = keys(state);
    return {uikit::localizedString(QString::fromLatin1(k.title)),
            uikit::localizedString(QString::fromLatin1(k.description)),
            NamedImages::image(QString::fromLatin1(k.image), QSize(60, 60)),
            translated(k.primary),
            translated(k.secondary),
            k.activity};
}

EventAction eventAction(ForceUpdateState state) {
    switch (state) {
        case ForceUpdateState::update:
            return EventAction::forceUpdateStartScreen;
        case ForceUpdateState::downloading:
            return EventAction::forceUpdateUpdatingScreen;
        case ForceUpdateState::error:
            return EventAction::forceUpdateFailedScreen;
        case ForceUpdateState::restart:
            return EventAction::forceUpdateRestartAppScreen;
    }
    return EventAction::forceUpdateStartScreen;
}

}  // namespace cofferix
