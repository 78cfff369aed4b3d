/*
 * Hands the command line to RunApplication, whose result becomes the process exit code.
 */
#include "app/TApplicationStart.h"

int main(int argc, char **argv) { return vantrel::RunApplication(argc, argv); }
