#pragma once

#include <memory>

#include "vaults/ItemVersions.h"

namespace cxsync::journal {
class Journal;
}

namespace cxcore::sync {

// The accepted values of a locker's items, kept in the locker's journal. A stored row whose
// signatures are not whole is left out. Throws SQLite::Exception as the journal does.
class JournalItemVersions : public vaults_v2::ItemVersionStore {
public:
    explicit JournalItemVersions(std::shared_ptr<cxsync::journal::Journal> journal);

    std::vector<Item> load() const override;
    void save(const Item& item) override;

private:
    std::shared_ptr<cxsync::journal::Journal> m_journal;
};

}  // namespace cxcore::sync
