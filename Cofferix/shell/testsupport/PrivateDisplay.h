#pragma once

#include <functional>

namespace cofferix::testing {

// Runs `cases` as the program's windows run, on an X server of the run's own: a private Xvfb
// (its display number from -displayfd), then one QApplication with the program's style, palette
// and strings. Answers what `cases` answers, or 2 when no Xvfb starts.
int runOnAPrivateDisplay(int& argc, char** argv, const std::function<int()>& cases);

}  // namespace cofferix::testing
