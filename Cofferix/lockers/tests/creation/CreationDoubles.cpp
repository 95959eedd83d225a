#include "lockers/tests/creation/CreationDoubles.h"

#include <cstdlib>
#include <system_error>

namespace creationtest {

namespace fs = std::filesystem;

ScratchHome::ScratchHome() {
    std::string templ = (fs::current_path() / "creation.XXXXXX").string();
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

}  // namespace creationtest
