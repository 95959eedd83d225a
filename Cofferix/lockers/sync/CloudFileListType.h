#pragma once

#include <string>

namespace cofferix {

// Which of the user's two cloud file lists: the files kept in the cloud only, or kept locally.
enum class CloudFileListType { offload, onload };

// "offload" or "onload", as the log lines name the list.
std::string rawText(CloudFileListType type);

}  // namespace cofferix
