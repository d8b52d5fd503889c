#pragma once
// Names and version shared by the three programs.
#include <QString>

namespace vx {

QString programVersion();          // "11.0.0"
inline constexpr const char *kOrganization = "Orvanta";
inline constexpr const char *kProductTitle = "Vantrix 11";

// Prints "<program> <version>" and returns true when argv holds --version.
bool handleVersionArgument(int argc, char **argv, const char *program);

} // namespace vx
