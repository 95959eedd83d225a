/*
 * Checks the fixed vocabulary of analytics events: the texts that stand for enum cases, the
 * category of an action and which actions are screens. The whole-table tests walk the rows of
 * `StringEnumTable<EventAction>` through `actionRows()`, so they see a new action without being
 * told of it. The other tests pin single raw values in both directions, through `rawValue` and
 * `fromRawValue`. Adding an action means raising both totals of 130 and the size of its category;
 * a new screen action also joins the expected set.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/analytics/EventAction.h"
#include "common/analytics/EventLabels.h"
#include "common/analytics/TrackableEvent.h"

namespace cofferix {
namespace {

const auto& actionRows() {
    return StringEnumTable<EventAction>::rows;
}

TEST(AnalyticsVocabulary, ActionsHaveDistinctRawValuesThatBuildThemBack) {
    std::set<QString> raws;
    for (const auto& row : actionRows()) {
        const QString raw = rawValue(row.value);
        // Equal texts collapse in the set, so two actions sharing one raw value would leave 129
        // entries for 130 rows and fail the last check.
        raws.insert(raw);
        EXPECT_EQ(fromRawValue<EventAction>(raw), row.value) << raw.toStdString();
    }
    EXPECT_EQ(actionRows().size(), 130u);
    EXPECT_EQ(raws.size(), 130u);
}

TEST(AnalyticsVocabulary, ActionsFallIntoTheirCategoryGroups) {
    std::map<EventCategory, int> sizes;
    for (const auto& row : actionRows()) {
        // operator[] starts a new category at 0. A category without actions gets no entry, and one
        // missing from the expected map makes the comparison fail. The ten expected sizes add up
        // to the 130 actions.
        ++sizes[category(row.value)];
    }
    const std::map<EventCategory, int> expected = {
        {EventCategory::userOnboarding, 10}, {EventCategory::manageSettings, 13},
        {EventCategory::fileManagement, 32}, {EventCategory::cloudFileManagement, 11},
        {EventCategory::feedback, 5},        {EventCategory::keychainIdentityItemsMigration, 8},
        {EventCategory::forceUpdate, 5},     {EventCategory::lockersMigration, 16},
        {EventCategory::businessInvite, 6},  {EventCategory::lockerShare, 24},
    };
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(category(EventAction::registerSuccess), EventCategory::userOnboarding);
    EXPECT_EQ(category(EventAction::manageLeaveLocker), EventCategory::lockerShare);
}

TEST(AnalyticsVocabulary, ExactlyTheSeventeenScreenActions) {
    // Collected through the predicate and compared as a whole, so a surplus screen fails as well
    // as a missing one. The name does not decide: `manageLeaveLocker` is expected here, while
    // `loginScreen` is not.
    std::set<EventAction> screens;
    for (const auto& row : actionRows()) {
        if (isScreen(row.value)) {
            screens.insert(row.value);
        }
    }
    using A = EventAction;
    const std::set<EventAction> expected = {
        A::masterPassFirstScreen,
        A::masterPassSecondScreen,
        A::upgradeToFullVersionScreen,
        A::enterRecoveryKeyScreen,
        A::recoveryKeyScreen,
        A::searchScreen,
        A::masterPasswordEntryScreen,
        A::forceUpdateStartScreen,
        A::forceUpdateUpdatingScreen,
        A::forceUpdateFailedScreen,
        A::forceUpdateRestartAppScreen,
        A::lockersMigrationLockersOutdatedScreenV2,
        A::lockersMigrationLockersOutdatedScreenV2V1,
        A::lockersMigrationLockersOutdatedScreenV1,
        A::inviteScreen,
        A::manageShareScreen,
        A::manageLeaveLocker,
    };
    EXPECT_EQ(screens, expected);
}

TEST(AnalyticsVocabulary, TheRawValueReachesTheWireNotTheCaseName) {
    EXPECT_EQ(rawValue(EventAction::masterPassFirstScreen), "masterPassCreateScreen1");
    EXPECT_EQ(rawValue(EventAction::keepOriginalOptionSelected), "keepOriginal");
    EXPECT_EQ(rawValue(EventAction::lockersMigrationMigrationSuccess), "lockersMigrationSuccess");
    EXPECT_EQ(rawValue(EventAction::migrationTryAgain), "tryAgain");
    EXPECT_EQ(rawValue(EventAction::loginScreen), "loginScreen");

    // Lookup takes raw values, not case names, and respects letter case. `loginScreen` is found
    // because there both are the same text; `LoginScreen` is not.
    EXPECT_EQ(fromRawValue<EventAction>("masterPassFirstScreen"), std::nullopt);
    EXPECT_EQ(fromRawValue<EventAction>("masterPassCreateScreen1"),
              EventAction::masterPassFirstScreen);
    EXPECT_EQ(fromRawValue<EventAction>("loginScreen"), EventAction::loginScreen);
    EXPECT_EQ(fromRawValue<EventAction>("LoginScreen"), std::nullopt);
    EXPECT_EQ(fromRawValue<EventAction>(""), std::nullopt);
}

TEST(AnalyticsVocabulary, CategoriesAndLabelsSendTheirRawValues) {
    EXPECT_EQ(StringEnumTable<EventCategory>::rows.size(), 10u);
    EXPECT_EQ(rawValue(EventCategory::keychainIdentityItemsMigration),
              "keychainIdentityItemsMigration");
    EXPECT_EQ(rawValue(EventBoolLabel::trueLabel), "yes");
    EXPECT_EQ(rawValue(EventBoolLabel::falseLabel), "no");
    // The raw value is "yes", so "true" must not be accepted as a second spelling.
    EXPECT_EQ(fromRawValue<EventBoolLabel>("true"), std::nullopt);
    EXPECT_EQ(fromRawValue<EventBoolLabel>("yes"), EventBoolLabel::trueLabel);
    EXPECT_EQ(rawValue(ActionSelectedFrom::mainApp), "app");
    EXPECT_EQ(rawValue(ActionSelectedFrom::forcedDueToTokenExpiration), "renewTokenExpired");
    EXPECT_EQ(rawValue(ActionSelectedFrom::systemTray), "systemTray");
    EXPECT_EQ(rawValue(LockerCreationSource::createFromEmptyState), "createFromEmptyState");
    EXPECT_EQ(rawValue(FileTransferType::copy), "copy");
    EXPECT_EQ(rawValue(StateLabel::off), "off");
    EXPECT_EQ(fromRawValue<OffloadType>("folderFile"), OffloadType::folderFile);
}

TEST(AnalyticsVocabulary, AnEventHoldsItsFieldsAsBuilt) {
    const TrackableEvent event{EventCategory::fileManagement,
                               EventAction::keepOriginalOptionSelected,
                               rawValue(EventBoolLabel::trueLabel)};
    EXPECT_EQ(event.label, "yes");
    // Fields left out of the braces keep their defaults: zero for `value`, unset for the three
    // below.
    EXPECT_EQ(event.value, 0);
    EXPECT_FALSE(event.cm1 || event.cd2 || event.cd3);
}

}  // namespace
}  // namespace cofferix
