#pragma once
// What the fuzz targets share: a process set-up with an application object
// and a private home (nothing touches the real user's settings or keys), the
// check that ends the run on a broken invariant, and the splitting of one
// input into several values.
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

class TBaseComponentStorage;

namespace vx::fuzz {

// Once per process: QCoreApplication, HOME and XDG folders in a fresh
// temporary folder, the program's folders set up there.
void init();

// A broken invariant: prints what and aborts, which libFuzzer reports as a
// finding with the input that caused it.
[[noreturn]] void fail(const char *what, const QString &detail = QString());

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Where two byte strings part: the offset and some bytes of each around it.
QString difference(const QByteArray &a, const QByteArray &b);

// The input cut at every zero byte into at least n parts (missing ones empty).
QList<QByteArray> split(const QByteArray &input, int n);

// A file in the private temporary folder holding data; the same name on every
// call with the same slot.
QString tempFile(const QByteArray &data, const QString &slot = QStringLiteral("input"));

// The stream a stored object saves; a save that raises is a finding.
QByteArray savedStream(const TBaseComponentStorage &object);

// A T read from data and saved again; inspect sees it in between.
template <class T, class Inspect>
QByteArray resaved(const QByteArray &data, Inspect &&inspect)
{
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    T object;
    object.LoadFromStream(in);
    inspect(object);
    return savedStream(object);
}

template <class T>
QByteArray resaved(const QByteArray &data)
{
    return resaved<T>(data, [](T &) {});
}

} // namespace vx::fuzz

#define FUZZ_CHECK(cond, detail)                                                                   \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::vx::fuzz::fail(#cond, (detail));                                                     \
    } while (0)
