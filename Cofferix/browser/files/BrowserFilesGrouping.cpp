/*
 * Adapts the two callback arguments of the free grouping function, groups and error, to the single
 * result the analytics take. An error wins over groups that came with it, which are then dropped.
 */
#include "browser/files/BrowserFilesGrouping.h"

#include "browser/files/FileOperations.h"
#include "browser/files/SizeCounting.h"

namespace cofferix {

void BrowserFilesGrouping::groupFilesByExtensions(
    const QList<QUrl>& urls, std::function<void(FilesGroupingResult)> completion) {
    // The qualifier is needed: without it the name would resolve to this member function.
    cofferix::groupFilesByExtensions(
        urls, [completion = std::move(completion)](std::vector<FilesGroup> groups,
                                                   std::exception_ptr error) {
            if (!completion) {
                return;
            }
            if (error) {
                completion(FilesGroupingError{errorDescription(error)});
            } else {
                completion(std::move(groups));
            }
        });
}

}  // namespace cofferix
