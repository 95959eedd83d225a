#pragma once

namespace cofferix {

class DependencySet;

// The factory through which the unlock makes the user's cloud file lists, under
// "CloudFilesListHandlerFactory". It asks for the key gate when it makes the lists.
void registerCloudFilesListHandlerFactory(DependencySet& set);

}  // namespace cofferix
