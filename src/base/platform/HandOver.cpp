#include "platform/HandOver.h"

std::mutex &vx::handOverMutex()
{
    static std::mutex m;
    return m;
}
