#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "api/testing/RecordingDoubles.h"
#include "browser/models/LockerViewSettingsStore.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/settings/SettingsFile.h"

using namespace cofferix;

namespace {

// A screen that applies the setting as the centre scene does: the bar's height.
class PathBarScreen final : public QObject, public PathBarSettingListener {
public:
    explicit PathBarScreen(LockerViewSettingsStore& store) : m_store(store) {}
    void pathBarSettingDidChange() override {
        ++calls;
        barHeight = m_store.isPathBarVisible() ? 20 : 0;
    }
    int calls = 0;
    int barHeight = -1;

private:
    LockerViewSettingsStore& m_store;
};

class LockerViewSettings : public ::testing::Test {
protected:
    std::shared_ptr<PersistentStorage> openStorage() {
        return std::make_shared<PersistentStorage>(SettingsFile(m_folder.path(), m_log.logger()),
                                                   m_log.logger());
    }

    QTemporaryDir m_folder;
    apitest::LogCapture m_log;
    std::shared_ptr<PersistentStorage> m_storage = openStorage();
    LockerViewSettingsStore m_store{m_storage};
};

}  // namespace

TEST_F(LockerViewSettings, AbsentIsHiddenAndTheFirstToggleStoresTrue) {
    EXPECT_FALSE(m_store.isPathBarVisible());
    m_store.togglePathBarVisibility();
    EXPECT_TRUE(m_store.isPathBarVisible());
    // Written through to the file: a fresh store over it reads the same.
    EXPECT_TRUE(openStorage()->get(defaultsKeys::showPathBar));
}

TEST_F(LockerViewSettings, TheValueIsReadAtEveryCall) {
    m_storage->set(defaultsKeys::showPathBar, true);
    EXPECT_TRUE(m_store.isPathBarVisible());
    m_storage->set(defaultsKeys::showPathBar, false);
    EXPECT_FALSE(m_store.isPathBarVisible());
}

TEST_F(LockerViewSettings, TwoTogglesRestoreTheValueAndTellEveryListenerTwice) {
    PathBarScreen first(m_store);
    PathBarScreen second(m_store);
    m_store.addPathBarSettingListener(first);
    m_store.addPathBarSettingListener(second);
    m_store.togglePathBarVisibility();
    EXPECT_EQ(first.barHeight, 20);
    m_store.togglePathBarVisibility();
    EXPECT_FALSE(m_store.isPathBarVisible());
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.calls, 2);
    EXPECT_EQ(second.barHeight, 0);
}

TEST_F(LockerViewSettings, AListenerRegisteredTwiceHearsTwice) {
    PathBarScreen screen(m_store);
    m_store.addPathBarSettingListener(screen);
    m_store.addPathBarSettingListener(screen);
    m_store.togglePathBarVisibility();
    EXPECT_EQ(screen.calls, 2);
    EXPECT_EQ(screen.barHeight, 20);
}

TEST_F(LockerViewSettings, AListenerDestroyedBeforeTheToggleIsSkipped) {
    PathBarScreen kept(m_store);
    auto gone = std::make_unique<PathBarScreen>(m_store);
    m_store.addPathBarSettingListener(*gone);
    m_store.addPathBarSettingListener(kept);
    gone.reset();
    m_store.togglePathBarVisibility();
    m_store.togglePathBarVisibility();
    EXPECT_EQ(kept.calls, 2);
    EXPECT_FALSE(m_store.isPathBarVisible());
}

TEST_F(LockerViewSettings, WithoutListenersAToggleOnlyChangesTheValue) {
    m_store.togglePathBarVisibility();
    EXPECT_TRUE(m_store.isPathBarVisible());
}
