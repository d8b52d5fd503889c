#pragma once
// Rounding of computed values: exactly halfway goes to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Use this, not qRound, in ported formulas.
#include <QtGlobal>
#include <cmath>

namespace vx {

inline qint64 roundHalfEven(double value)
{
    const double floorValue = std::floor(value);
    const double diff = value - floorValue;
    qint64 result = qint64(floorValue);
    if (diff > 0.5 || (diff == 0.5 && (result % 2 != 0)))
        ++result;
    return result;
}

} // namespace vx
