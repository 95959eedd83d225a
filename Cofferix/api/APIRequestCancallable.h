#pragma once

namespace cofferix {

// An in-flight request. cancel() is safe from any thread and more than once; once it has
// returned, the request's completion is never called.
class APIRequestCancallable {
public:
    virtual ~APIRequestCancallable() = default;
    virtual void cancel() = 0;
};

}  // namespace cofferix
