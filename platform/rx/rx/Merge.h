/*
 * Runs both subscriptions from one body, first before second, and records them under separate keys
 * in one shared Merge, while each value goes straight to the same observer.
 */
#pragma once

#include <memory>

#include "rx/Observable.h"

namespace rx {

// Both streams' values as they come; completion once both have completed; an error of either
// ends it and disposes the other.
template <class T>
Observable<T> merge(Observable<T> first, Observable<T> second) {
    return Observable<T>::create([first, second](Observer<T> down) {
        auto running = std::make_shared<detail::Merge>();
        for (const Observable<T>* source : {&first, &second}) {
            const auto key = running->open();
            running->attach(key, source->subscribe([down](const T& v) { down.onNext(v); },
                                                   [down, running](Error e) {
                                                       // An error raised while this body still runs finds
                                                       // no upstream stored in down yet, so running is
                                                       // disposed here rather than left to down.
                                                       down.onError(e);
                                                       running->dispose();
                                                   },
                                                   [down, running, key] {
                                                       if (running->close(key)) {
                                                           down.onCompleted();
                                                       }
                                                   }));
        }
        // Disposing the result disposes the group and with it both subscriptions.
        return Disposable(std::static_pointer_cast<detail::Disposer>(running));
    });
}

}  // namespace rx
