/*
 * Keeps a client-dataset table as one XML packet file. load checks the size, reads the file in one
 * go and hands the bytes to cdsReadXmlPacket; save turns the whole packet into bytes and passes
 * them to saveFileSafely, ignoring the change list. Failures leave as Error with the file name in
 * the text.
 */
#include "core/CdsStore.h"

#include "core/CdsXmlPacket.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QFile>
#include <QFileInfo>

namespace vx {

namespace {
constexpr qint64 kMaxPacketBytes = qint64(1) << 30; // far above any real table
}

CdsXmlFileStore::CdsXmlFileStore(QString fileName) : m_fileName(std::move(fileName)) {}

bool CdsXmlFileStore::exists() const { return QFileInfo(m_fileName).isFile(); }

CdsPacket CdsXmlFileStore::load()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open the data file \"%1\": %2")
                        .arg(m_fileName, file.errorString()));
    // Checked before readAll, so an oversized file is refused without being pulled into memory.
    if (file.size() > kMaxPacketBytes)
        throw Error(QStringLiteral("The data file \"%1\" is too large to be a data table.")
                        .arg(m_fileName));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read the data file \"%1\": %2")
                        .arg(m_fileName, file.errorString()));
    // The parser knows nothing of files, so its message is wrapped here with the file name.
    try {
        return cdsReadXmlPacket(data);
    } catch (const Error &e) {
        throw Error(QStringLiteral("The data file \"%1\" is damaged: %2").arg(m_fileName, e.message()));
    }
}

void CdsXmlFileStore::save(const CdsPacket &packet, const std::vector<CdsChange> &)
{
    // Built completely before saveFileSafely starts, so a failure while formatting happens before
    // that call.
    const QByteArray data = cdsWriteXmlPacket(packet);
    saveFileSafely(m_fileName, [&](QIODevice &out) {
        if (out.write(data) != data.size())
            throw Error(QStringLiteral("Cannot save the data file \"%1\": %2")
                            .arg(m_fileName, out.errorString()));
    });
}

} // namespace vx
