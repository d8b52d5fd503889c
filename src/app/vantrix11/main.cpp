/*
 * Hands the process arguments to RunVantrix11 and returns its result as the exit code.
 */
#include "shell/ztStartup.h"

int main(int argc, char **argv)
{
    return RunVantrix11(argc, argv);
}
