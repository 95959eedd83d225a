#include "shell/Termination.h"

#include <QCoreApplication>

namespace cofferix {

void requestTermination(TerminationOrigin) {
    QCoreApplication::quit();
}

}  // namespace cofferix
