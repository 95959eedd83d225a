#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "browser/models/DataSourceModelsPresenter.h"
#include "browser/models/FileViewModel.h"

namespace cofferix {

class Locker;

// Walks a selection of one locker's models into its folders and collects the files whose state
// is not the wanted one. A value.
struct ModelsIterator {
    std::shared_ptr<Locker> locker;
    DataSourceModelsPresenter modelsPresenter;

    // Depth first in listed order; folders (their own entry, links not followed) are walked and
    // never collected, a model without a state always is. Synchronous: the completion runs once
    // before this returns. A folder that cannot be listed gives what the presenter still returns.
    void collectFiles(const std::vector<FileViewModelPtr>& models,
                      const FileViewModel::State& excludingState,
                      const std::function<void(std::vector<FileViewModelPtr>)>& completion) const;
};

}  // namespace cofferix
