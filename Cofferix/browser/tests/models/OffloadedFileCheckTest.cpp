#include <gtest/gtest.h>

#include "FileModelsFixture.h"
#include "ShellFakes.h"
#include "browser/models/OffloadedFileCheck.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;
using State = FileViewModel::State;

class OffloadedFileCheckTest : public FileModelsTest {
protected:
    void SetUp() override {
        FileModelsTest::SetUp();
        fs::create_directory(folder / "Photos");
        writeFile("a.txt");
        writeFile("b.txt");
    }
    FileViewModelPtr model(const char* name, std::optional<State> state) const {
        return make(folder / name, std::nullopt, state, 1);
    }
    // Whether the check let the operation go ahead; a refusal's alert is kept.
    bool passes(OffloadedFileOperation operation, const std::vector<FileViewModelPtr>& files) {
        int continued = 0;
        check.checkBeforeMenuAction(operation, files, [&] { ++continued; });
        EXPECT_LE(continued, 1);
        return continued == 1;
    }

    std::shared_ptr<testing::RecordingDialogPresenter> dialogs =
        std::make_shared<testing::RecordingDialogPresenter>();
    OffloadedFileCheck check{dialogs};
};

QString message(const char* key, const char* operation) {
    return uikit::formatLocalized(uikit::localizedString(QString::fromLatin1(key)),
                                  {QString::fromLatin1(operation)});
}

TEST_F(OffloadedFileCheckTest, OnlyAnOffloadedModelRefusesTheOperation) {
    EXPECT_TRUE(passes(OffloadedFileOperation::copy, {}));
    EXPECT_TRUE(passes(OffloadedFileOperation::copy,
                       {model("Photos", State::Case::mixed), model("a.txt", State::Case::syncing),
                        model("b.txt", State::error()), model("a.txt", std::nullopt)}));
    EXPECT_TRUE(dialogs->alerts.empty());

    EXPECT_FALSE(passes(OffloadedFileOperation::export_,
                        {model("a.txt", State::Case::offloaded), model("Photos", std::nullopt)}));
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    const uikit::AlertInformationDataProviding& shown = dialogs->alerts.front().content;
    EXPECT_EQ(shown.title, message("operation_with_offloaded_dir_alert_%@", "export"));
    EXPECT_FALSE(shown.subtitle);
    EXPECT_EQ(shown.firstButtonTitle, uikit::localizedString(QStringLiteral("alert_ok_button")));
    EXPECT_FALSE(shown.secondButtonTitle);
    EXPECT_EQ(uikit::alertStyleOf(shown), uikit::AlertStyle::informational);
    // Its button ends it; the operation still does not run.
    dialogs->alerts.front().onButton(DialogPresenter::AlertButton::first);
}

TEST_F(OffloadedFileCheckTest, TheAlertNamesTheOperationAndSpeaksOfFilesWithoutAFolder) {
    const std::vector<FileViewModelPtr> files = {model("a.txt", State::Case::offloaded),
                                                 model("b.txt", State::Case::onloaded)};
    std::vector<std::optional<uikit::AlertInformationDataProviding>> answers;
    check.offloadedFilesAlert(OffloadedFileOperation::quickLook, files,
                              [&](const auto& alert) { answers.push_back(alert); });
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers.front());
    EXPECT_EQ(answers.front()->title,
              message("operation_with_offloaded_files_alert_%@", "quickLook"));
    EXPECT_TRUE(dialogs->alerts.empty());
    check.offloadedFilesAlert(OffloadedFileOperation::quickLook, {model("b.txt", std::nullopt)},
                              [&](const auto& alert) { answers.push_back(alert); });
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers.back());

    const std::vector<std::pair<OffloadedFileOperation, const char*>> names = {
        {OffloadedFileOperation::export_, "export"},
        {OffloadedFileOperation::move, "move"},
        {OffloadedFileOperation::delete_, "delete"},
        {OffloadedFileOperation::copy, "copy"},
        {OffloadedFileOperation::rename, "rename"},
        {OffloadedFileOperation::quickLook, "quickLook"}};
    for (const auto& [operation, name] : names) {
        EXPECT_EQ(operationName(operation), QString::fromLatin1(name));
    }
}

TEST_F(OffloadedFileCheckTest, TheCopyFormsRunTheirCopyOnlyWhenTheCheckPasses) {
    int copies = 0;
    check.checkBeforeCollectionCopy(OffloadedFileOperation::copy, {model("a.txt", std::nullopt)},
                                    [&] { ++copies; });
    check.checkBeforeOutlineCopy(OffloadedFileOperation::copy, {model("a.txt", std::nullopt)},
                                 [&] { ++copies; });
    EXPECT_EQ(copies, 2);
    check.checkBeforeCollectionCopy(OffloadedFileOperation::copy,
                                    {model("a.txt", State::Case::offloaded)}, [&] { ++copies; });
    check.checkBeforeOutlineCopy(OffloadedFileOperation::copy,
                                 {model("a.txt", State::Case::offloaded)}, [&] { ++copies; });
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(dialogs->alerts.size(), 2u);
}

}  // namespace
}  // namespace cofferix
