#include "identity/unlock/KeyDerivationQueue.h"

#include "dispatch/SerialQueue.h"

namespace cofferix {
namespace {

class SerialDerivationQueue final : public KeyDerivationQueue {
public:
    void async(dispatch::Task derivation) override { m_queue.async(std::move(derivation)); }

private:
    dispatch::SerialQueue m_queue{"com.cofferix.derivation"};
};

}  // namespace

std::shared_ptr<KeyDerivationQueue> KeyDerivationQueue::shared() {
    // Never destroyed: no static destructor waits on a derivation still running at exit.
    static auto* const queue =
        new std::shared_ptr<KeyDerivationQueue>(std::make_shared<SerialDerivationQueue>());
    return *queue;
}

}  // namespace cofferix
