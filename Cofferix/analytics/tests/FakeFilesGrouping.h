#pragma once

#include <cstddef>
#include <vector>

#include "analytics/FilesGrouping.h"
#include "dispatch/MainQueue.h"

namespace analyticstest {

// Keeps each grouping asked for until the case finishes it; the result then arrives on the main
// queue, as the real grouping delivers it.
class FakeFilesGrouping final : public cofferix::FilesGrouping {
public:
    void groupFilesByExtensions(
        const QList<QUrl>& urls,
        std::function<void(cofferix::FilesGroupingResult)> completion) override {
        m_asked.push_back({urls, std::move(completion)});
    }

    std::size_t pending() const { return m_asked.size(); }
    const QList<QUrl>& urlsOf(std::size_t index) const { return m_asked.at(index).urls; }
    void finish(std::size_t index, cofferix::FilesGroupingResult result) {
        dispatch::main().post(
            [completion = m_asked.at(index).completion, result] { completion(result); });
    }

private:
    struct Asked {
        QList<QUrl> urls;
        std::function<void(cofferix::FilesGroupingResult)> completion;
    };
    std::vector<Asked> m_asked;
};

}  // namespace analyticstest
