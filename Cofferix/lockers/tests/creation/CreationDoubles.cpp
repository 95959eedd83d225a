/*
 * Gives the creation tests a scratch folder on disk and lockers whose creation never reaches the
 * core. The replaced createLocker records each request, then either fails or queues a folder item
 * with the requested id in `items`, where a later fetch finds it. The returned factory builds real
 * lockers around that replacement.
 */
#include "lockers/tests/creation/CreationDoubles.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "lockers/testing/RuntimeHarness.h"

namespace creationtest {

namespace fs = std::filesystem;

ScratchHome::ScratchHome() {
    std::string templ = (fs::current_path() / "creation.XXXXXX").string();
    // mkdtemp writes the final name over the six X's in `templ`. If it fails, `m_path` stays empty
    // and the destructor removes nothing.
    if (::mkdtemp(templ.data())) {
        m_path = QString::fromStdString(templ);
    }
}

ScratchHome::~ScratchHome() {
    if (!m_path.isEmpty()) {
        std::error_code ignored;
        fs::remove_all(m_path.toStdString(), ignored);
    }
}

QString ScratchHome::make(const QString& relative) const {
    const QString folder = m_path + QLatin1Char('/') + relative;
    QDir().mkpath(folder);
    return folder;
}

cofferix::UserLockersHandler::MakeLocker lockersCreatedInCore(
    cofferix::LockerCollaborators base, std::shared_ptr<lockerstest::MemoryFolderItems> items,
    std::vector<cofferix::LockerCreateProperties>* created,
    std::function<bool(const cofferix::LockerCreateProperties&)> fails) {
    base.createLocker = [items, created, fails](cofferix::LockerCreateProperties properties) {
        // Recorded before the failure check, so `created` also counts creations that fail.
        created->push_back(properties);
        if (fails && fails(properties)) {
            return rx::Observable<CXLockerCreateRes>::error(
                std::make_exception_ptr(std::runtime_error("the core made no locker")));
        }
        api::LockerItem item;
        item.id = properties.itemId.toStdString();
        item.type = "folder";
        items->onFetch.push_back(item);
        return rx::Observable<CXLockerCreateRes>::just(
            CXLockerCreateRes(std::nullopt, std::nullopt));
    };
    return [base](const QUrl& url, const std::optional<QString>& uuid, cofferix::LockerType type) {
        return cofferix::Locker::create(url, uuid, type, base);
    };
}

}  // namespace creationtest
