#pragma once
// A stored object's stream form in memory, for tests that compare or damage it.
#include "generalutils/muClasses.h"

#include <QBuffer>
#include <QByteArray>

namespace vx::test {

inline QByteArray streamOf(const TBaseComponentStorage &obj)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    obj.SaveToStream(buffer);
    return buffer.data();
}

inline void loadStream(TBaseComponentStorage &obj, const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    obj.LoadFromStream(buffer);
}

} // namespace vx::test
