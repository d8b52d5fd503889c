// Where the tests find the sources and the built programs. Kept out of the
// compile flags so that every other test file compiles the same in any clone
// (the compiler cache then serves a clone in another folder).
#pragma once

#include <QString>

QString vxSourceDir();     // the project's root
QString vxBinaryDir();     // the build folder
QString vxTestSourceDir(); // tests/ in the sources
