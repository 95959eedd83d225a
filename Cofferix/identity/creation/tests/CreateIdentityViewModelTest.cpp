/*
 * Drives the view model without any screen and checks what it broadcasts. The recording observer
 * turns each call into a line, so a test compares whole lists and thereby checks order and
 * repetition as well as values. In "navigation 0 1" the first digit is the back button and the
 * second the forward button. Most tests type through updatePassword and updateConfirmation, move
 * between steps, and clear the recorded lines before the action they are about. With no screen
 * present, a test has to ask for key generation itself.
 */
#include <gtest/gtest.h>

#include "CreationFixture.h"

using namespace creationtest;
using cofferix::IdentityCreationFlowStep;
using cofferix::IdentityWrapper;

namespace {

// "e" and a combining acute accent: one character, two code points.
const QString kAccent = QStringLiteral("e\u0301");

class CreateIdentityModel : public CreationFixture {
public:
    void SetUp() override {
        storeUser(std::string(kUuid));
        makeViewModel();
    }
};

struct PasswordCase {
    const char* name;
    QString text;
    bool enabled;
};

// GoogleTest finds this by argument type and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const PasswordCase& value, std::ostream* out) {
    *out << value.name;
}

class CreateIdentityViewModelPasswords : public CreateIdentityModel,
                                         public ::testing::WithParamInterface<PasswordCase> {};

}  // namespace

TEST_P(CreateIdentityViewModelPasswords, ContinueAndForwardFollowTheCharacterCount) {
    m_viewModel->updatePassword(text(GetParam().text));
    // An int, so that arg() writes 1 or 0 just as the observer does.
    const int enabled = GetParam().enabled;
    // Back is 0 in every case because the first step has nothing before it; forward and continue
    // share one condition.
    EXPECT_EQ(m_observer->calls, QStringList({QStringLiteral("navigation 0 %1").arg(enabled),
                                              QStringLiteral("passwordContinue %1").arg(enabled)}));
}

// The limit is six characters as a reader counts them. "abcd", an accented e and "f" are seven
// code points but six characters, so that case passes. Three emoji and "ab" are eight UTF-16 units
// but five characters, so that one fails; counting units or bytes would wrongly accept it.
INSTANTIATE_TEST_SUITE_P(
    CreateIdentityModel, CreateIdentityViewModelPasswords,
    ::testing::Values(PasswordCase{"fiveCodePoints", QStringLiteral("abcde"), false},
                      // Six code points, five characters.
                      PasswordCase{"fiveWithAccent", QStringLiteral("abcd") + kAccent, false},
                      PasswordCase{"sixWithAccent", QStringLiteral("abcd") + kAccent + "f", true},
                      PasswordCase{"emoji", QStringLiteral("\U0001F600\U0001F600\U0001F600ab"),
                                   false},
                      PasswordCase{"six", QStringLiteral("abcdef"), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Three updates give three pairs of lines, so the last one must switch the buttons off again once
// the text is too short.
TEST_F(CreateIdentityModel, FiveSixAndFiveAgainToggleContinue) {
    for (const QString& typed :
         {QStringLiteral("abcd") + kAccent, QStringLiteral("abcd") + kAccent + "f",
          QStringLiteral("abcd") + kAccent}) {
        m_viewModel->updatePassword(text(typed));
    }
    EXPECT_EQ(m_observer->calls,
              QStringList({"navigation 0 0", "passwordContinue 0", "navigation 0 1",
                           "passwordContinue 1", "navigation 0 0", "passwordContinue 0"}));
    // Four letters and the accented e: six code points, counted as 5.
    EXPECT_EQ(
        cofferix::CreateIdentityViewModel::characterCount(text(QStringLiteral("abcd") + kAccent)),
        5);
}

TEST_F(CreateIdentityModel, ConfirmationMustEqualThePasswordWhateverItsLength) {
    m_viewModel->updatePassword(text(QStringLiteral("secret1")));
    m_viewModel->continueFromPassword();
    // Drops the lines of the password step and of the step change, leaving those of the three
    // confirmations.
    m_observer->calls.clear();
    m_viewModel->updateConfirmation(text(QStringLiteral("secret2")));
    m_viewModel->updateConfirmation(text(QStringLiteral("secret1")));
    // "secret" has six characters and would do as a password, yet it is refused: equality alone
    // decides here. "secret2" above has the right length and is refused as well.
    m_viewModel->updateConfirmation(text(QStringLiteral("secret")));
    EXPECT_EQ(m_observer->calls,
              QStringList({"navigation 1 0", "confirmationContinue 0", "navigation 1 1",
                           "confirmationContinue 1", "navigation 1 0", "confirmationContinue 0"}));
}

TEST_F(CreateIdentityModel, StepsBroadcastInTheirOrder) {
    // On the first step this changes nothing but leaves a log line, which is counted at the end.
    // The later press comes from step 1 and must not add a second one.
    m_viewModel->didPressBackButton();
    m_viewModel->updatePassword(text(QStringLiteral("secret1")));
    m_observer->calls.clear();
    m_viewModel->didPressForwardButton();
    EXPECT_EQ(m_observer->calls,
              QStringList({"step 1", "navigation 1 0", "confirmationContinue 0"}));
    m_observer->calls.clear();
    m_viewModel->didPressBackButton();
    // The password survives the way back, so forward and continue are enabled without retyping.
    EXPECT_EQ(m_observer->calls, QStringList({"step 0", "navigation 0 1", "passwordContinue 1"}));
    m_viewModel->continueFromPassword();
    m_viewModel->updateConfirmation(text(QStringLiteral("secret1")));
    m_observer->calls.clear();
    m_viewModel->continueFromConfirmation();
    // The recovery step announces no continue state of its own, and forward is off because no step
    // follows it.
    EXPECT_EQ(m_observer->calls, QStringList({"step 2", "navigation 1 0"}));
    EXPECT_EQ(m_ownLog.count("No need to do anything here since back button is disabled"), 1u);
}

TEST_F(CreateIdentityModel, BackFromTheRecoveryStepClearsTheBoxesAndForwardMakesANewKey) {
    reachRecoveryStep();
    const QString first = shownRecoveryKey();
    ASSERT_EQ(first.size(), 25);
    m_viewModel->updateRecoveryConfirmation(true);
    EXPECT_TRUE(m_viewModel->createIdentityPasswordDTO().isCheckboxSelected);
    m_observer->calls.clear();
    m_viewModel->didPressBackButton();
    // The confirmation still equals the password, hence both buttons on. The checkbox and the
    // identity are dropped, as they belong to the key that was shown.
    EXPECT_EQ(m_observer->calls,
              QStringList({"step 1", "navigation 1 1", "confirmationContinue 1"}));
    EXPECT_FALSE(m_viewModel->createIdentityPasswordDTO().isCheckboxSelected);
    EXPECT_EQ(m_viewModel->identityWrapper(), nullptr);

    m_viewModel->didPressForwardButton();
    m_viewModel->generateKeys();
    awaitGeneration();
    const QString second = shownRecoveryKey();
    EXPECT_EQ(second.size(), 25);
    EXPECT_NE(second, first);
    // One derivation for each of the two keys; leaving the step and returning to it adds none.
    EXPECT_EQ(m_derivations->derivations(), 2);
}

// Uses a password with letters outside ASCII, and checks that the identity carries the stored
// user's uuid as its id.
TEST_F(CreateIdentityModel, TheConfirmationTextIsTheOneDerived) {
    reachRecoveryStep(QStringLiteral("pässwörd"));
    const IdentityWrapper* wrapper = m_viewModel->identityWrapper();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->identity.id, kUuid);
    EXPECT_EQ(wrapper->identity.keys->versionString, "1.2.0");
    EXPECT_EQ(wrapper->generatedKeys.privateKey.size(), 64u);
}

TEST_F(CreateIdentityModel, SaveWithoutIdentityFailsLater) {
    m_viewModel->createUserIdentity();
    // The failure is posted, not delivered inside the call, so a caller is not called back before
    // createUserIdentity has returned.
    EXPECT_TRUE(m_observer->calls.isEmpty());
    // Nothing is being generated, so the wait ends at once; the call serves to drain the main
    // queue, which delivers the posted failure.
    awaitGeneration();
    EXPECT_EQ(m_observer->calls, QStringList({"saveFailed"}));
}

// Starts from the last step with both texts typed and a key made, so that there is something of
// each kind to wipe.
TEST_F(CreateIdentityModel, ResetWipesTheTextsAndTheKeyAndStartsAgain) {
    reachRecoveryStep();
    m_viewModel->reset();
    EXPECT_TRUE(m_viewModel->createIdentityPasswordDTO().isEmpty());
    EXPECT_EQ(m_viewModel->identityWrapper(), nullptr);
    EXPECT_EQ(m_viewModel->identityCreationFlowStep(),
              IdentityCreationFlowStep::createMasterPasswordScreen);
}
