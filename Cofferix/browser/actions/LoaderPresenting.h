#pragma once

#include <functional>

#include "browser/actions/LoaderDTO.h"

namespace cofferix {

// How the add and export paths show the progress window, without widgets. Main thread only.
class LoaderPresenting {
public:
    // Receives the bytes copied so far; may be called on any thread.
    using ProgressSink = std::function<void(double)>;
    // Given the window's sink once the window counts.
    using OnProgress = std::function<void(ProgressSink)>;

    virtual ~LoaderPresenting() = default;
    virtual void showLoader(const LoaderDTO& dto, OnProgress onProgress,
                            std::function<void()> onCancel) = 0;
    // Opens the window after the presenter's delay, unless hidden before; a later delayed show
    // replaces a pending one.
    virtual void showLoaderAfterDelay(const LoaderDTO& dto, OnProgress onProgress,
                                      std::function<void()> onCancel) = 0;
    // Cancels a pending opening and closes an open window.
    virtual void hideLoader() = 0;
};

}  // namespace cofferix
