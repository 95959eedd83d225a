/*
 * Disposes the held subscriptions explicitly, while the shared state still exists.
 */
#include "identity/unlock/RunningSubscriptions.h"

namespace cofferix {

RunningSubscriptions::~RunningSubscriptions() {
    m_state->held.dispose();
}

}  // namespace cofferix
