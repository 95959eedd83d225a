/*
 * Declares small enumerations whose cases carry the text that goes out with an event. Each X list
 * is expanded twice by CX_STRING_ENUM, once into the enumerators and once into the rows of the
 * table, so a case and its raw value cannot drift apart. rawValue() and fromRawValue() then search
 * those rows. Where the second argument is empty the case name itself is the text sent: renaming
 * iconView would change the reported value too.
 */
#pragma once

#include "common/analytics/StringEnum.h"

// The label enumerations of the analytics vocabulary: their raw values are sent as an event's
// label or as its custom dimension 2. X(case, raw value when it differs from the case name)
namespace cofferix {

// `true` and `false` are keywords and cannot be case names, hence the suffix and the explicit
// texts. Lookup compares raw values only: "yes" gives trueLabel, "trueLabel" gives none.
#define CX_EVENT_BOOL_LABEL(X) X(trueLabel, "yes") X(falseLabel, "no")
// Needs no semicolon, as the expansion ends with one.
CX_STRING_ENUM(EventBoolLabel, CX_EVENT_BOOL_LABEL)

#define CX_EVENT_OPEN_TYPE_LABEL(X) X(file, ) X(folder, )
CX_STRING_ENUM(EventOpenTypeLabel, CX_EVENT_OPEN_TYPE_LABEL)

#define CX_VIEW_MODE_LABEL(X) X(iconView, ) X(listView, )
CX_STRING_ENUM(ViewModeLabel, CX_VIEW_MODE_LABEL)

#define CX_ADD_FILES_SOURCE(X) X(dragDrop, ) X(addButton, ) X(convert, )
CX_STRING_ENUM(AddFilesSource, CX_ADD_FILES_SOURCE)

// clang-format off
#define CX_LOCKER_CREATION_SOURCE(X)                                                           \
    X(convertToLocker, ) X(createFromMenu, ) X(createFromOnboarding, )                         \
    X(createFromLeftSidebar, ) X(createFromShortcut, ) X(createFromEmptyState, )
// clang-format on
CX_STRING_ENUM(LockerCreationSource, CX_LOCKER_CREATION_SOURCE)

#define CX_ACTION_SELECTED_FROM(X) \
    X(mainApp, "app") X(forcedDueToTokenExpiration, "renewTokenExpired") X(systemTray, ) X(test, )
CX_STRING_ENUM(ActionSelectedFrom, CX_ACTION_SELECTED_FROM)

#define CX_CLOUD_OPTIONS(X) X(iCloud, ) X(dropbox, )
CX_STRING_ENUM(CloudOptions, CX_CLOUD_OPTIONS)

#define CX_ONBOARDING_SKIP_OPTION(X) \
    X(introScreen, ) X(yourLockers, ) X(cofferixCloud, ) X(openEditSave, )
CX_STRING_ENUM(OnboardingSkipOption, CX_ONBOARDING_SKIP_OPTION)

#define CX_MANAGE_ACCESS_BUTTON_CLICK_SOURCE(X) X(topMenu, ) X(leftSidebar, )
CX_STRING_ENUM(ManageAccessButtonClickSource, CX_MANAGE_ACCESS_BUTTON_CLICK_SOURCE)

#define CX_OFFLOAD_TYPE(X) X(locker, ) X(folderFile, )
CX_STRING_ENUM(OffloadType, CX_OFFLOAD_TYPE)

#define CX_CLOUD_SYNC_SETTINGS(X) X(cloudAndLocally, ) X(cloudOnly, )
CX_STRING_ENUM(CloudSyncSettings, CX_CLOUD_SYNC_SETTINGS)

#define CX_EXPORT_DECRYPTED_SOURCE(X) X(previewPanelSource, ) X(fileMenuSource, )
CX_STRING_ENUM(ExportDecryptedSource, CX_EXPORT_DECRYPTED_SOURCE)

#define CX_SUBSCRIPTION_STATUS(X) X(premium, ) X(free, )
CX_STRING_ENUM(SubscriptionStatus, CX_SUBSCRIPTION_STATUS)

#define CX_STATE_LABEL(X) X(on, ) X(off, )
CX_STRING_ENUM(StateLabel, CX_STATE_LABEL)

#define CX_FILE_TRANSFER_TYPE(X) X(move, ) X(copy, )
CX_STRING_ENUM(FileTransferType, CX_FILE_TRANSFER_TYPE)

}  // namespace cofferix
