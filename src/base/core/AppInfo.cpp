/*
 * Gives out the built-in version, as a string or as the printed answer to a command-line argument.
 */
#include "core/AppInfo.h"

#include <cstdio>
#include <cstring>

namespace vx {

QString programVersion() { return QStringLiteral(VX_VERSION); }

bool handleVersionArgument(int argc, char **argv, const char *program)
{
    // Skips argv[0], the program itself; the match is exact.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", program, VX_VERSION);
            return true;
        }
    }
    return false;
}

} // namespace vx
