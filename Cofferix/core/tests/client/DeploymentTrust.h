#pragma once

namespace clienttest {

// Whether this start is a child of the configuration case (its environment says so).
bool isTrustChild();
// Loads the program's configuration as the program does and leaves the child's one case to run;
// false, with a line on stderr, when the mode or the file is refused.
bool startTrustChild();

}  // namespace clienttest
