/*
 * Checks that a locker counts as read-only according to the access rights of its item in the
 * cached folder items. Each case fills a repository through a scripted service, waits for the
 * response to be stored and then asks isReadOnlyLocker by UUID.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "api/testing/RecordingDoubles.h"
#include "browser/actions/ReadOnlyLocker.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/user/FolderItemsStorageRepository.h"
#include "userstore/testing/ScriptedFolderItemsService.h"

namespace cofferix {
namespace {

// The access rights sit on the item's key, not on the item itself.
api::LockerItem item(const std::string& id, std::vector<api::LockerItemAcls> acls) {
    api::LockerItem made;
    made.id = id;
    made.type = "folder";
    made.itemKey.itemAcls = std::move(acls);
    return made;
}

// The cached items, the UUID to look up and the expected verdict.
struct ReadOnlyCase {
    const char* title;
    std::vector<api::LockerItem> items;
    QString uuid;
    bool readOnly;
};

// Names the case in test listings.
void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
    *out << c.title;
}

class ReadOnlyLockerTest : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyLockerTest, TheCachedItemsAccessRightsDecide) {
    apitest::LogCapture log;
    const auto service = std::make_shared<userstoretest::ScriptedFolderItemsService>();
    const auto repository = FolderItemsStorageRepository::create(service, log.logger());
    // The request has to be made first, since respond(0, ...) below answers the first one.
    repository->fetchAndSaveToStorage(false, nullptr, [](const FolderItemsResult&) {});
    api::CofferixItems response;
    response.items = GetParam().items;
    service->respond(0, response);
    dispatch::testing::drainMainQueue();
    // Guards the cases that expect false: with a cache that was never filled they could pass
    // without testing anything.
    ASSERT_EQ(repository->items()->size(), GetParam().items.size());

    EXPECT_EQ(isReadOnlyLocker(*repository, GetParam().uuid), GetParam().readOnly);
    // Without a locker the answer is false, even in the cases whose cached items are read-only.
    EXPECT_FALSE(isReadOnlyLocker(nullptr, *repository));  // no locker
}

// Lower case with letters in it, so that the upper-case lookup really differs.
const std::string kId = "3f2c1a9e-0b7d-4c11-9a51-6f0e2d8b4c70";

// Read-only access decides even next to the user right. The UUID matches regardless of case, and
// one without an item counts as writable. When two items share an id the first one decides, so
// user followed by readonly gives false.
INSTANTIATE_TEST_SUITE_P(
    Items, ReadOnlyLockerTest,
    ::testing::Values(
        ReadOnlyCase{"OwnedItem",
                     {item(kId, {api::LockerItemAcls::owner})},
                     QString::fromStdString(kId),
                     false},
        ReadOnlyCase{"ReadOnlyAccess",
                     {item(kId, {api::LockerItemAcls::user, api::LockerItemAcls::readonly})},
                     QString::fromStdString(kId),
                     true},
        ReadOnlyCase{"UuidInUpperCase",
                     {item(kId, {api::LockerItemAcls::readonly})},
                     QString::fromStdString(kId).toUpper(),
                     true},
        ReadOnlyCase{"NoItemOfTheUuid",
                     {item(kId, {api::LockerItemAcls::readonly})},
                     QStringLiteral("0b0b0b0b-0000-4000-8000-000000000000"),
                     false},
        ReadOnlyCase{"EmptyUuid", {item("", {api::LockerItemAcls::readonly})}, QString(), false},
        ReadOnlyCase{
            "FirstOfTwoItemsOfOneIdIsWritable",
            {item(kId, {api::LockerItemAcls::user}), item(kId, {api::LockerItemAcls::readonly})},
            QString::fromStdString(kId),
            false}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace cofferix
