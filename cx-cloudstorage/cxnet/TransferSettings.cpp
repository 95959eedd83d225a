/*
 * Starts from the default settings and lets the environment choose the CA bundle; an empty
 * variable counts as unset.
 */
#include "cxnet/TransferSettings.h"

#include <cstdlib>

namespace cxnet {

TransferSettings TransferSettings::fromEnvironment() {
    TransferSettings settings;
    if (const char* bundle = std::getenv(kCaBundleVariable); bundle != nullptr && *bundle != 0) {
        settings.caBundle = bundle;
    }
    return settings;
}

}  // namespace cxnet
