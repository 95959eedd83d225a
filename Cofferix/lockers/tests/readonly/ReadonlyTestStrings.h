#pragma once

#include <QString>

#include "core/CXCoreError.h"
#include "uikit/strings/Localization.h"

namespace readonlytest {

// Texts of their own for the keys these tests read, and the core errors' texts: no write
// permission reads "Read-only", a failed journal migration "Alpha failure", every error without a
// code (token or client missing) "Zeta failure"; the others have none.
inline void installStrings() {
    uikit::StringTable::main().replace({
        {QStringLiteral("read_only_error_view_unable_to_sync"), QStringLiteral("Unable to sync")},
        {QStringLiteral("read_only_error_view_subtitle"),
         QStringLiteral("%@ files could not sync")},
        {QStringLiteral("read_only_error_view_title"), QStringLiteral("Not synced")},
        {QStringLiteral("view_only_open_file_modal_alert_title"), QStringLiteral("View only")},
        {QStringLiteral("view_only_open_file_modal_alert_description"),
         QStringLiteral("Changes will not sync")},
        {QStringLiteral("view_only_open_file_modal_alert_checkbox_description"),
         QStringLiteral("Do not ask again")},
        {QStringLiteral("view_only_open_file_modal_alert_button"), QStringLiteral("Open")},
    });
    cofferix::setCoreErrorTextLookup([](const QString& key) {
        if (key == QLatin1String("cxcore_error_sync_read_only")) {
            return QStringLiteral("Read-only");
        }
        if (key == QLatin1String("400100")) {
            return QStringLiteral("Alpha failure");
        }
        if (key == QLatin1String("cxcore_default_message")) {
            return QStringLiteral("Zeta failure");
        }
        return QString();
    });
}

}  // namespace readonlytest
