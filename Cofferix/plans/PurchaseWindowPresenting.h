#pragma once

namespace cofferix {

// What the screens that offer the upgrade are handed: the one purchase window of the run.
class PurchaseWindowPresenting {
public:
    virtual ~PurchaseWindowPresenting() = default;
    // Shows the purchase window in front, made key. GUI thread.
    virtual void presentPurchaseWindow() = 0;
};

}  // namespace cofferix
