#include "lockers/sync/CloudFileListType.h"

namespace cofferix {

std::string rawText(CloudFileListType type) {
    return type == CloudFileListType::onload ? "onload" : "offload";
}

}  // namespace cofferix
