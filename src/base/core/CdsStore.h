#pragma once
// Where a client dataset keeps its table. The dataset works on its rows in
// memory; a store reads the whole table and writes it back. The XML file store
// writes the whole packet each time; a store that keeps rows one by one (a
// database file for large, often-written tables) uses the change list instead.
#include "core/CdsTypes.h"

#include <QString>

#include <vector>

namespace vx {

// A row changed since the table was loaded or last saved.
struct CdsChange
{
    enum Kind { Inserted, Modified, Deleted };
    Kind kind;
    quint64 rowId;
};

class CdsStore
{
public:
    virtual ~CdsStore() = default;

    virtual QString location() const = 0; // for messages
    virtual bool exists() const = 0;
    // Throws vx::Error; the caller's table stays as it was.
    virtual CdsPacket load() = 0;
    // Throws vx::Error; the stored table is either the old or the new one, never a mix.
    virtual void save(const CdsPacket &packet, const std::vector<CdsChange> &changes) = 0;
};

// A ".cds" file in the XML data-packet form.
class CdsXmlFileStore final : public CdsStore
{
public:
    explicit CdsXmlFileStore(QString fileName);

    QString location() const override { return m_fileName; }
    bool exists() const override;
    CdsPacket load() override;
    void save(const CdsPacket &packet, const std::vector<CdsChange> &changes) override;

private:
    QString m_fileName;
};

} // namespace vx
