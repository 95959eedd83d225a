#include "uikit/windows/SplitViewSettings.h"

namespace uikit {

SplitViewSettings& SplitViewSettings::shared() {
    static SplitViewSettings settings;
    return settings;
}

void SplitViewSettings::setShouldEnableDividers(bool enabled) {
    if (m_shouldEnableDividers == enabled) {
        return;
    }
    m_shouldEnableDividers = enabled;
    emit shouldEnableDividersChanged(enabled);
}

}  // namespace uikit
