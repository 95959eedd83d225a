/*
 * Passes the command line to mounter::Run and returns its exit status.
 */
#include "mounter/Mounter.h"

int main(int argc, char** argv) { return mounter::Run(argc, argv); }
