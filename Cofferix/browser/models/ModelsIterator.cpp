/*
 * Flattens a selection of models into its files by recursing through folders, with one result
 * vector shared by the whole walk.
 */
#include "browser/models/ModelsIterator.h"

#include "browser/files/FileUtilities.h"

namespace cofferix {

namespace {

void collectInto(std::vector<FileViewModelPtr>& result, const FileViewModelPtr& model,
                 const FileViewModel::State& excluded, const DataSourceModelsPresenter& presenter) {
    if (isDirectoryEntry(model->url())) {
        // Listing errors are dropped here, so one unreadable folder does not end the walk.
        for (const FileViewModelPtr& child :
             presenter.models(model->url(), false, [](const std::exception_ptr&) {})) {
            collectInto(result, child, excluded, presenter);
        }
        return;
    }
    // State equality includes the message: excluding an error without a message still collects a
    // file whose error has one.
    if (!model->state() || !(*model->state() == excluded)) {
        result.push_back(model);
    }
}

}  // namespace

void ModelsIterator::collectFiles(
    const std::vector<FileViewModelPtr>& models, const FileViewModel::State& excludingState,
    const std::function<void(std::vector<FileViewModelPtr>)>& completion) const {
    std::vector<FileViewModelPtr> result;
    // Nothing removes duplicates: a folder selected together with a file inside it yields that
    // file twice.
    for (const FileViewModelPtr& model : models) {
        collectInto(result, model, excludingState, modelsPresenter);
    }
    completion(std::move(result));
}

}  // namespace cofferix
