/*
 * Checks switching between list and icon view and the arithmetic of the icon size slider. The
 * switch tests use a real settings file in a temporary folder and replace the preferences window,
 * the event reports and the menu rebuild with recorders. A call to switchTo stores the choice,
 * reports it, rebuilds the menus, signals observers and refreshes the preferences tab if that is
 * showing. The slider tests read the stored icon size through the same settings.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "browser/actions/IconResizeSliderCalculator.h"
#include "browser/actions/ViewSwitchHandler.h"
#include "browser/ports/PreferencesPresenting.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/settings/SettingsFile.h"

namespace cofferix {
namespace {

class RecordingPreferences final : public PreferencesPresenting {
public:
    // Has nothing to record, because no test here looks at whether the preferences were presented.
    void present(PreferencesToolbarItem) override {}
    bool isViewTabActive() const override { return viewTabActive; }
    void refreshSelectedTab() override { ++refreshes; }
    bool viewTabActive = false;
    int refreshes = 0;
};

// One reported event. The two kinds share this type and one list, so a test can check their order
// relative to each other.
struct Report {
    QString what;
    double value = 0;
    bool operator==(const Report&) const = default;
};

void PrintTo(const Report& report, std::ostream* os) {
    *os << report.what.toStdString() << " " << report.value;
}

// A real settings file of the case's own, with the reports and the menus' rebuilds noted.
class ViewSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        // The file lives in this test's own temporary folder, so no stored choice carries over
        // from another test.
        settings = std::make_shared<PersistentStorage>(
            SettingsFile(scratch.path() + QStringLiteral("/settings"), log.logger()), log.logger());
        // The hook is static and so shared by the handlers of all tests.
        ViewSwitchHandler::setMenusRebuild([this] { ++rebuilds; });
    }
    // The hook captures this fixture. Left in place, it would make a later handler call into a
    // destroyed object.
    void TearDown() override { ViewSwitchHandler::setMenusRebuild(nullptr); }

    ViewTypeStoreCollaborators collaborators() {
        return {.settings = settings,
                .preferences = preferences,
                .trackCurrentLockerEvent =
                    [this](EventAction action, const QString&) {
                        // A locker event carries no number, so 0 fills the field; the view mode
                        // report below brings its own value.
                        reports.push_back({rawValue(action), 0});
                    },
                .trackViewModeSelection =
                    [this](ViewModeLabel label, double value) {
                        reports.push_back({rawValue(label), value});
                    }};
    }

    apitest::LogCapture log;
    QTemporaryDir scratch;
    std::shared_ptr<PersistentStorage> settings;
    std::shared_ptr<RecordingPreferences> preferences = std::make_shared<RecordingPreferences>();
    std::vector<Report> reports;
    int rebuilds = 0;
};

// The shown and stored values are set up before the switch; storedList and reports are what must
// be found after it.
struct SwitchCase {
    const char* name;
    ViewType shown;
    ViewType chosen;
    std::optional<double> storedSize;
    bool storedList;
    std::vector<Report> reports;
};

class ViewSwitchCases : public ViewSwitchTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ViewSwitchCases, StoresReportsAndTellsObserversInOrder) {
    const SwitchCase& c = GetParam();
    // The view shown before the switch is put straight into the settings, before the handler is
    // made.
    settings->set(defaultsKeys::showListAsFiles, c.shown == ViewType::list);
    // An empty optional here stands for the case where no icon size has been stored.
    settings->set(defaultsKeys::iconSize, c.storedSize);
    ViewSwitchHandler handler(collaborators());
    QObject first;
    QObject second;
    std::vector<std::pair<int, ViewType>> calls;
    QObject::connect(&handler, &ViewSwitchHandler::viewTypeChanged, &first,
                     [&](ViewType type) { calls.emplace_back(1, type); });
    QObject::connect(&handler, &ViewSwitchHandler::viewTypeChanged, &second,
                     [&](ViewType type) { calls.emplace_back(2, type); });

    handler.switchTo(c.chosen);

    EXPECT_EQ(settings->get(defaultsKeys::showListAsFiles), c.storedList);
    EXPECT_EQ(reports, c.reports);
    // Qt calls slots in the order they were connected, so the first observer comes first. Both are
    // told even when the chosen view is the one already shown, as in listAgain.
    EXPECT_EQ(calls, (std::vector<std::pair<int, ViewType>>{{1, c.chosen}, {2, c.chosen}}));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(preferences->refreshes, 0);
}

const Report listAction{QStringLiteral("showFilesAsListClickAction"), 0};
const Report iconsAction{QStringLiteral("showFilesAsIconsClickAction"), 0};

// The list view is reported with 0 even when a size of 128 is stored, while the icon view is
// reported with the stored size. Without a stored size the icon view gives the click action alone.
INSTANTIATE_TEST_SUITE_P(
    , ViewSwitchCases,
    ::testing::Values(
        SwitchCase{"listAgain",
                   ViewType::list,
                   ViewType::list,
                   std::nullopt,
                   true,
                   {listAction, {QStringLiteral("listView"), 0}}},
        SwitchCase{"listFromIcons",
                   ViewType::icon,
                   ViewType::list,
                   128,
                   true,
                   {listAction, {QStringLiteral("listView"), 0}}},
        SwitchCase{
            "iconsNoSize", ViewType::list, ViewType::icon, std::nullopt, false, {iconsAction}},
        SwitchCase{"iconsAgainWithSize",
                   ViewType::icon,
                   ViewType::icon,
                   128,
                   false,
                   {iconsAction, {QStringLiteral("iconView"), 128}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewSwitchTest, RefreshesTheViewTabOnlyWhenItIsShown) {
    ViewSwitchHandler handler(collaborators());
    handler.switchTo(ViewType::list);
    EXPECT_EQ(preferences->refreshes, 0);
    preferences->viewTabActive = true;
    handler.switchTo(ViewType::icon);
    handler.switchTo(ViewType::list);
    // Two of the three switches ran while the tab was active. The menus were rebuilt all three
    // times, so that does not depend on the tab.
    EXPECT_EQ(preferences->refreshes, 2);
    EXPECT_EQ(rebuilds, 3);
}

TEST_F(ViewSwitchTest, WithoutPreferencesOrMenusNothingElseHappens) {
    // Takes out the hook that SetUp installed, so the counter must stay at 0 although a switch
    // happens.
    ViewSwitchHandler::setMenusRebuild(nullptr);
    ViewTypeStoreCollaborators without = collaborators();
    without.preferences = nullptr;
    ViewSwitchHandler handler(without);
    handler.switchTo(ViewType::list);
    EXPECT_TRUE(settings->get(defaultsKeys::showListAsFiles));
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(ViewSwitchTest, AGoneObserverIsNotCalled) {
    ViewSwitchHandler handler(collaborators());
    int kept = 0;
    int gone = 0;
    QObject keeper;
    auto owner = std::make_unique<QObject>();
    // The observer is passed as the connection's context object, and Qt drops the connection when
    // that object is destroyed. A lambda connected without a context would still be called.
    QObject::connect(&handler, &ViewSwitchHandler::viewTypeChanged, owner.get(),
                     [&](ViewType) { ++gone; });
    QObject::connect(&handler, &ViewSwitchHandler::viewTypeChanged, &keeper,
                     [&](ViewType) { ++kept; });
    owner.reset();
    handler.switchTo(ViewType::icon);
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(kept, 1);
}

TEST(ViewType, RawValues) {
    EXPECT_EQ(viewTypeFromRawValue(0), ViewType::icon);
    EXPECT_EQ(viewTypeFromRawValue(1), ViewType::list);
    // Values outside 0 and 1 give nullopt instead of falling back to one of the views.
    EXPECT_EQ(viewTypeFromRawValue(2), std::nullopt);
    EXPECT_EQ(viewTypeFromRawValue(-1), std::nullopt);
}

// Slider values round to the nearest tick: 2.49 goes to tick 2 and size 128, 2.5 to tick 3 and
// size 192, and 4.5 to tick 5 and size 384.
TEST(IconResizeSliderCalculator, SizesOfSliderValues) {
    const std::vector<std::pair<double, double>> rows{{0, 32},  {1, 64},    {2.49, 128}, {2.5, 192},
                                                      {3, 192}, {4.5, 384}, {6, 512}};
    for (const auto& [value, size] : rows) {
        EXPECT_EQ(IconResizeSliderCalculator::iconSize(value), size) << value;
    }
    EXPECT_EQ(IconResizeSliderCalculator::tickIndex(128), 2);
    EXPECT_EQ(IconResizeSliderCalculator::tickIndex(512), 6);
    // A size that is not on a tick, such as 100, gives index 0 and not the nearest tick.
    EXPECT_EQ(IconResizeSliderCalculator::tickIndex(100), 0);
}

struct StepCase {
    std::optional<double> stored;
    double smaller;
    double larger;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << (c.stored ? std::to_string(static_cast<int>(*c.stored)) : std::string("none"));
}

class IconSizeSteps : public ViewSwitchTest, public ::testing::WithParamInterface<StepCase> {};

// Asks for the next size in both directions and then reads the setting again, since a calculator
// that stored its answer would make the second step start from the wrong place.
TEST_P(IconSizeSteps, StepsFromTheStoredSizeAndStoresNothing) {
    settings->set(defaultsKeys::iconSize, GetParam().stored);
    const IconResizeSliderCalculator calculator(settings);
    EXPECT_EQ(calculator.nextIconSize(true), GetParam().smaller);
    EXPECT_EQ(calculator.nextIconSize(false), GetParam().larger);
    EXPECT_EQ(settings->get(defaultsKeys::iconSize), GetParam().stored);
}

// With nothing stored both directions give 64. The size 100 is on no tick, so it counts as index
// 0: smaller stays at 32 and larger is 64. At the ends, 32 cannot shrink and 512 cannot grow; from
// 128 the neighbours are 64 and 192.
INSTANTIATE_TEST_SUITE_P(, IconSizeSteps,
                         ::testing::Values(StepCase{std::nullopt, 64, 64}, StepCase{100, 32, 64},
                                           StepCase{32, 32, 64}, StepCase{512, 384, 512},
                                           StepCase{128, 64, 192}));

}  // namespace
}  // namespace cofferix
