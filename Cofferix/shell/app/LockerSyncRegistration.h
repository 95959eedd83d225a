#pragma once

#include <memory>

namespace cofferix {

class DependencySet;
class OffloadedFileOpenHandler;

// The factory through which the unlock makes the user's cloud file lists, under
// "CloudFilesListHandlerFactory". It asks for the key gate when it makes the lists.
void registerCloudFilesListHandlerFactory(DependencySet& set);
// The factory through which the unlock makes the user's sync results store, under
// "LockerSyncMetadataStorageFactory"; the store's presented locker is the user list's.
void registerLockerSyncMetadataStorageFactory(DependencySet& set);

// The handler the file browser's open coordinator holds for offloaded files: its sheet over the
// main window through the modal views coordinator. Until the sync starter is there a download
// only puts the files on the onloaded list.
std::shared_ptr<OffloadedFileOpenHandler> makeOffloadedFileOpenHandler(const DependencySet& set);

}  // namespace cofferix
