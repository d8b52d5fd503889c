/*
 * Returns folder paths fixed at compile time through string macros.
 */
#include "TestPaths.h"

QString vxSourceDir() { return QStringLiteral(VX_SOURCE_DIR); }
QString vxBinaryDir() { return QStringLiteral(VX_BINARY_DIR); }
QString vxTestSourceDir() { return QStringLiteral(VX_TEST_SOURCE_DIR); }
