#include "core/CdsStore.h"

#include "core/CdsXmlPacket.h"
#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    if (file.size() > kMaxPacketBytes)
        throw Error(QStringLiteral("The data file \"%1\" is too large to be a data table.")
                        .arg(m_fileName));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read the data file \"%1\": %2")
                        .arg(m_fileName, file.errorString()));
    try {
        return cdsReadXmlPacket(data);
    } catch (const Error &e) {
        throw Error(QStringLiteral("The data file \"%1\" is damaged: %2").arg(m_fileName, e.message()));
    }
}

void CdsXmlFileStore::save(const CdsPacket &packet, const std::vector<CdsChange> &)
{
    const QByteArray data = cdsWriteXmlPacket(packet);
    // Written beside the target and renamed over it, so a failed write leaves the old file.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw Error(QStringLiteral("Cannot save the data file \"%1\": %2")
                        .arg(m_fileName, file.errorString()));
}

} // namespace vx
