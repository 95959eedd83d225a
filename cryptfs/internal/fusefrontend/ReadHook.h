#pragma once

namespace cryptfs::fusefrontend {

// The application's function called before every block-range read of file content. Published
// atomically: a reader sees the old or the new function, never a mix. Until one is
// registered the hook does nothing.
using ReadCallback = void (*)();
void SetReadOperationCallback(ReadCallback callback);
void ReadOperationHook();

}  // namespace cryptfs::fusefrontend
