#include <gtest/gtest.h>

#include <QObject>

#include "dispatch/testing/MainLoop.h"
#include "identity/unlock/MasterPasswordViewModel.h"
#include "unlock/testing/UnlockDoubles.h"

namespace unlocktest {
namespace {

using cofferix::CommonError;

// Counts what the view model tells the main view model.
class ViewModelOutcomes final : public QObject, public cofferix::MasterPasswordViewModelDelegate {
public:
    void didUnlock(const CXSecretBytes&, const CXSecretBytes&) override { ++unlocked; }
    void showUnlockError(const uikit::WrongPasswordAlertContent&) override { ++failed; }

    int unlocked = 0;
    int failed = 0;
};

// Each ended unlock lets its subscription go, so attempts never pile up; one still running when
// the view model goes is disposed with it.
TEST(MasterPasswordViewModel, EndedUnlocksAreLetGoAndARunningOneIsDisposedWithTheModel) {
    const auto unlock = std::make_shared<ScriptedUnlock>();
    ViewModelOutcomes outcomes;
    {
        cofferix::MasterPasswordViewModel model(unlock);
        model.delegates().add(&outcomes);
        for (int attempt = 0; attempt < 20; ++attempt) {
            unlock->failure =
                attempt % 2 == 0 ? std::optional(CommonError::decryptKeyFailed()) : std::nullopt;
            model.unlock(CXSecretBytes::fromText("typed"));
            ASSERT_TRUE(
                dispatch::testing::runMainUntil([&] { return model.runningUnlocks() == 0; }));
        }
        EXPECT_EQ(outcomes.failed, 10);
        EXPECT_EQ(outcomes.unlocked, 10);

        unlock->failure.reset();
        unlock->answers = false;
        model.unlock(CXSecretBytes::fromText("typed"));
        EXPECT_EQ(model.runningUnlocks(), 1u);
        EXPECT_EQ(unlock->disposed(), 0);
    }
    EXPECT_EQ(unlock->disposed(), 1);
}

}  // namespace
}  // namespace unlocktest
