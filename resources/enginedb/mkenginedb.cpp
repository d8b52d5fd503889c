// Builds the shipped engine database (".cds" data packets) from the readable
// source beside this file and from the iso-codes country and language lists.
//
//   mkenginedb <source folder> <iso-codes json folder> <locale folder> <output folder>
//
// Country and language names get their German, French and Spanish variants
// from the iso-codes message catalogues; a name the catalogue lacks keeps its
// English form in that position.
#include "core/CdsTypes.h"
#include "core/CdsXmlPacket.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

#include <cstdio>

using namespace vx;

namespace {

// Throws with the path and the system's reason if the file can't be opened. An empty file is no
// error here and gives an empty array.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

// A syntax error throws with its offset in the file. Valid JSON whose top level is an array gives
// an empty object, so the callers then find none of their keys.
QJsonObject readJson(const QString &path)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(path), &err);
    if (doc.isNull())
        throw Error(QStringLiteral("%1: %2 at offset %3").arg(path, err.errorString()).arg(err.offset));
    return doc.object();
}

// A gettext catalogue (".mo"): original -> translation. Missing file: empty.
QHash<QString, QString> readCatalogue(const QString &path)
{
    QHash<QString, QString> map;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return map;
    const QByteArray d = f.readAll();
    // The header of a catalogue is seven 32-bit numbers, 28 bytes, so anything shorter is treated
    // like a missing file.
    if (d.size() < 28)
        return map;
    const auto *p = reinterpret_cast<const uchar *>(d.constData());
    // The magic number tells the byte order the catalogue was written in. If it fits in neither
    // order, the file isn't a catalogue and the result is empty.
    const quint32 magic = qFromLittleEndian<quint32>(p);
    const bool le = magic == 0x950412deu;
    if (!le && qFromBigEndian<quint32>(p) != 0x950412deu)
        return map;
    // Reads one number in the catalogue's byte order. A position outside the file gives 0, so a
    // damaged table can't lead to a read beyond the data.
    auto u32 = [&](qsizetype at) -> quint32 {
        if (at < 0 || at + 4 > d.size())
            return 0;
        return le ? qFromLittleEndian<quint32>(p + at) : qFromBigEndian<quint32>(p + at);
    };
    // The end is computed in 64 bits because the sum of two 32-bit numbers could wrap and pass the
    // test. A text that reaches past the end of the file comes back empty.
    auto text = [&](quint32 len, quint32 off) {
        if (qint64(off) + len > d.size())
            return QString();
        return QString::fromUtf8(d.constData() + off, len);
    };
    // The header holds the number of texts at byte 8 and the positions of the two tables at 12 and
    // 16. A table entry takes 8 bytes, the length and then the offset, so entry 3 of the originals
    // starts at orig + 24.
    const quint32 n = u32(8), orig = u32(12), trans = u32(16);
    for (quint32 i = 0; i < n; ++i) {
        const QString o = text(u32(orig + 8 * i), u32(orig + 8 * i + 4));
        const QString t = text(u32(trans + 8 * i), u32(trans + 8 * i + 4));
        // Drops the entry with the empty original, which in a catalogue holds its header data, and
        // texts without a translation. The lookup in isoTable then falls back to the English name.
        if (!o.isEmpty() && !t.isEmpty())
            map.insert(o, t);
    }
    return map;
}

// ';' separates the language variants of a name, so a name's own ';' list
// ("Spanish; Castilian") keeps its first entry.
QString firstPart(const QString &s)
{
    // A text without a semicolon comes back whole, only trimmed.
    return s.section(QLatin1Char(';'), 0, 0).trimmed();
}

// Describes one column. A size of 0 switches off the length check in Table::add, and only the
// automatic number column is marked read-only.
CdsFieldDef field(const QString &name, CdsFieldType type, int size = 0, bool required = false)
{
    CdsFieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.required = required;
    f.readOnly = type == CdsFieldType::AutoInc;
    return f;
}

// One output table, collected in memory and written in one go. The add method checks each row
// against the column definitions, so a mistake in the source stops the program with a message
// instead of ending up in the database.
class Table
{
public:
    explicit Table(QList<CdsFieldDef> fields) { m_packet.fields = std::move(fields); }

    // Values by field name; an absent name stays null.
    void add(const QHash<QString, CdsValue> &values)
    {
        auto row = std::make_unique<CdsRow>();
        // The row's own number is its position counted from 1. It is separate from the "ID"
        // column, which the callers fill themselves.
        row->id = quint64(m_packet.rows.size() + 1);
        // Each column gets a place in the row, in the order of the definitions, before the values
        // are put in by index.
        row->values.resize(size_t(m_packet.fields.size()));
        for (auto it = values.begin(); it != values.end(); ++it) {
            const int i = m_packet.fieldIndex(it.key());
            // A misspelt column name in the calling code stops the build here.
            if (i < 0)
                throw Error(QStringLiteral("No field %1").arg(it.key()));
            const CdsFieldDef &def = m_packet.fields[i];
            // Applies only to texts in columns with a size. With a size of 2, "de" passes and
            // "deu" throws.
            if (const auto *s = std::get_if<QString>(&it.value()); s && def.size > 0 && s->size() > def.size)
                throw Error(QStringLiteral("%1 longer than %2 characters: %3").arg(def.name).arg(def.size).arg(*s));
            row->values[size_t(i)] = it.value();
        }
        // Done after all values are placed, because the hash delivers them in no fixed order and a
        // missing one can only be told at the end.
        for (int i = 0; i < m_packet.fields.size(); ++i) {
            const CdsFieldDef &def = m_packet.fields[i];
            if (def.required && cdsIsNull(row->values[size_t(i)]))
                throw Error(QStringLiteral("Required field %1 missing").arg(def.name));
        }
        // The row joins the table only once it has passed the checks, so one that throws leaves
        // the table unchanged.
        m_packet.rows.push_back(std::move(row));
    }
    void setAutoInc(qint64 next) { m_packet.autoIncValue = next; }
    void write(const QString &path) const
    {
        // The data goes to a temporary file that replaces the target on commit, so a failed write
        // leaves an existing file as it was. Errors during writing also show up at the commit,
        // which is why only that is tested.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
        f.write(cdsWriteXmlPacket(m_packet));
        if (!f.commit())
            throw Error(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
    }

private:
    CdsPacket m_packet;
};

// The place in the array is the place in the joined name: ["Germany", "Deutschland"] becomes
// "Germany;Deutschland". An empty entry keeps its semicolon, so the later variants don't move up.
QString joinVariants(const QJsonArray &a)
{
    QStringList parts;
    for (const QJsonValue &v : a)
        parts << v.toString();
    return parts.join(QLatin1Char(';'));
}

// Stores an empty text as null, so an optional column with nothing in it looks the same as one
// that was never set.
CdsValue str(const QString &s)
{
    return s.isEmpty() ? CdsValue() : CdsValue(s);
}

// "%" and "+" would be decoded when a marker is compared with a page.
QString markerText(const QString &s)
{
    // Goes through the source once and writes to a new string, so the "%" of an inserted "%25"
    // isn't escaped again: "5%+" becomes "5%25%2B".
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%25");
        else if (c == QLatin1Char('+'))
            out += QStringLiteral("%2B");
        else
            out += c;
    }
    return out;
}

// Holds the four folders and the maps that link the two halves of the work. The lookups method
// writes the lookup tables and records which ID each code or name received; engines turns the
// codes in its source into those IDs. It therefore has to run second, and both belong to one run,
// since IDs depend on the order of the source lists.
struct Builder
{
    QString src, iso, locale, out;
    // The keys of these maps are in lower case, which the code method expects.
    QHash<QString, int> countryByCode, languageByCode;
    QHash<QString, int> fieldByName, refFieldByName, engineTypeByName;

    // Numbers the names from 1 in source order. An entry may be an array of language variants or a
    // single text. The lambda "named" in lookups counts the same way and depends on this
    // numbering.
    void simpleNames(const QString &file, const QJsonArray &names, int size)
    {
        Table t({field("ID", CdsFieldType::AutoInc), field("Name", CdsFieldType::String, size, true)});
        int id = 0;
        for (const QJsonValue &v : names)
            t.add({{"ID", qint64(++id)}, {"Name", v.isArray() ? joinVariants(v.toArray()) : v.toString()}});
        // The next free number, one above the last ID given.
        t.setAutoInc(id + 1);
        t.write(out + file);
    }

    // First rows from the source, then the iso-codes entries sorted by their English name.
    void isoTable(const QString &file, const QJsonArray &first, const QString &isoName,
                  const QString &key, int abbrSize, QHash<QString, int> &byCode)
    {
        // This order fixes the place of each language in the joined name: English first, then
        // German, French and Spanish.
        const QStringList langs{QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es")};
        QList<QHash<QString, QString>> cats;
        for (const QString &l : langs)
            cats << readCatalogue(locale + l + QStringLiteral("/LC_MESSAGES/") + isoName + QStringLiteral(".mo"));
        const QJsonArray entries = readJson(iso + isoName + QStringLiteral(".json")).value(key).toArray();
        // Also catches a wrong key, which would otherwise give a table with just the source's own
        // rows.
        if (entries.isEmpty())
            throw Error(QStringLiteral("No entries in %1").arg(isoName));

        Table t({field("ID", CdsFieldType::AutoInc), field("Name", CdsFieldType::String, 200, true),
                 field("Abbr", CdsFieldType::String, abbrSize)});
        int id = 0;
        // These rows get the lowest IDs. One without an abbreviation is stored with a null there
        // but is registered under the empty code, so a source entry that names no country or
        // language resolves to it.
        for (const QJsonValue &v : first) {
            const QJsonObject o = v.toObject();
            t.add({{"ID", qint64(++id)}, {"Name", joinVariants(o.value("name").toArray())},
                   {"Abbr", str(o.value("abbr").toString())}});
            byCode.insert(o.value("abbr").toString().toLower(), id);
        }
        struct Entry { QString code, name; };
        QList<Entry> list;
        for (const QJsonValue &v : entries) {
            const QJsonObject o = v.toObject();
            const QString code = o.value("alpha_2").toString();
            if (code.isEmpty())
                continue; // no two-letter code: no place in the table
            list.append({code, o.value("name").toString()});
        }
        // IDs are given in this order, so one new entry in the iso-codes list shifts the IDs
        // behind it. Files that store these IDs have to be generated together with this table.
        std::sort(list.begin(), list.end(), [](const Entry &a, const Entry &b) {
            return QString::localeAwareCompare(firstPart(a.name), firstPart(b.name)) < 0;
        });
        for (const Entry &e : list) {
            QStringList variants{firstPart(e.name)};
            // The catalogue is asked for the full name, as that is its key, and only the answer is
            // shortened. If it gives "Spanisch; Kastilisch" for "Spanish; Castilian", the name
            // begins "Spanish;Spanisch;".
            for (const auto &cat : cats)
                variants << firstPart(cat.value(e.name, e.name));
            QString name = variants.join(QLatin1Char(';'));
            // 200 is the size of the Name column, and a longer text would make Table::add throw.
            // Shorter names keep their parentheses.
            if (name.size() > 200) {
                // Long official names lose their explanation in parentheses.
                static const QRegularExpression paren(QStringLiteral("\\s*\\([^)]*\\)"));
                // Shortens all variants, not just the longest, and takes the blanks before the
                // parenthesis along: "Bolivia (Plurinational State of)" becomes "Bolivia".
                for (QString &v : variants)
                    v.remove(paren);
                name = variants.join(QLatin1Char(';'));
            }
            t.add({{"ID", qint64(++id)}, {"Name", name}, {"Abbr", e.code}});
            // If a code was already registered by the source's own rows, this later row replaces
            // it in the map, though both stay in the table.
            byCode.insert(e.code.toLower(), id);
        }
        t.setAutoInc(id + 1);
        t.write(out + file);
    }

    // Writes the lookup tables and fills the maps for engines. Countries come before the keyword
    // tools, which refer to them by code.
    void lookups(const QJsonObject &L)
    {
        // The 4 and the 2 below are the lengths allowed for an abbreviation, and a longer one in
        // the source stops the build.
        isoTable(QStringLiteral("Countries.cds"), L.value("CountriesFirst").toArray(),
                 QStringLiteral("iso_3166-1"), QStringLiteral("3166-1"), 4, countryByCode);
        isoTable(QStringLiteral("Languages.cds"), L.value("LanguagesFirst").toArray(),
                 QStringLiteral("iso_639-2"), QStringLiteral("639-2"), 2, languageByCode);

        {
            Table t({field("ID", CdsFieldType::AutoInc), field("Name", CdsFieldType::String, 200, true),
                     field("NoInZT", CdsFieldType::Integer)});
            int id = 0;
            for (const QJsonValue &v : L.value("WebTypes").toArray()) {
                const QJsonObject o = v.toObject();
                // A web type without a "NoInZT" value gets 0.
                t.add({{"ID", qint64(++id)}, {"Name", joinVariants(o.value("name").toArray())},
                       {"NoInZT", qint64(o.value("NoInZT").toInt())}});
            }
            t.setAutoInc(id + 1);
            t.write(out + QStringLiteral("WebTypes.cds"));
        }
        simpleNames(QStringLiteral("Categories.cds"), L.value("Categories").toArray(), 300);
        simpleNames(QStringLiteral("Importances.cds"), L.value("Importances").toArray(), 200);
        {
            Table t({field("ID", CdsFieldType::AutoInc), field("Name", CdsFieldType::String, 2, true),
                     field("Description", CdsFieldType::String, 300, true)});
            int id = 0;
            for (const QJsonValue &v : L.value("EngineTypes").toArray()) {
                const QJsonObject o = v.toObject();
                t.add({{"ID", qint64(++id)}, {"Name", o.value("name").toString()},
                       {"Description", o.value("description").toString()}});
                // Engines name their type by this short name, so its ID is kept for the later
                // lookup.
                engineTypeByName.insert(o.value("name").toString().toLower(), id);
            }
            t.setAutoInc(id + 1);
            t.write(out + QStringLiteral("EngineTypes.cds"));
        }
        // Writes the table and then counts through the same list again to learn the IDs. Both
        // passes start at 1 and skip nothing, so the numbers agree.
        auto named = [&](const QString &file, const QJsonArray &names, QHash<QString, int> &byName) {
            simpleNames(file, names, 200);
            int id = 0;
            for (const QJsonValue &v : names)
                byName.insert(v.toString().toLower(), ++id);
        };
        named(QStringLiteral("Fields.cds"), L.value("Fields").toArray(), fieldByName);
        named(QStringLiteral("RefFields.cds"), L.value("RefFields").toArray(), refFieldByName);
        {
            // Status 0 is "OK"; the others name why an engine is switched off.
            Table t({field("ID", CdsFieldType::AutoInc), field("Name", CdsFieldType::String, 300, true)});
            // Counts from 0, unlike the other tables, because addEngine stores status 0 for each
            // engine. The counter then already stands at the next free number: five states get 0
            // to 4 and the next is 5.
            int id = 0;
            for (const QJsonValue &v : L.value("DBStatus").toArray())
                t.add({{"ID", qint64(id++)}, {"Name", v.toString()}});
            t.setAutoInc(id);
            t.write(out + QStringLiteral("DBStatus.cds"));
        }
        {
            Table t({field("ID", CdsFieldType::AutoInc), field("Name", CdsFieldType::String, 150),
                     field("URL", CdsFieldType::String, 260), field("CountryID", CdsFieldType::Integer)});
            int id = 0;
            for (const QJsonValue &v : L.value("KeywordTools").toArray()) {
                const QJsonObject o = v.toObject();
                // A country code that isn't in the country table stops the build.
                t.add({{"ID", qint64(++id)}, {"Name", o.value("name").toString()}, {"URL", o.value("url").toString()},
                       {"CountryID", qint64(code(countryByCode, o.value("country").toString(), "country"))}});
            }
            t.setAutoInc(id + 1);
            t.write(out + QStringLiteral("KeywordTools.cds"));
        }
    }

    // Looks a code up regardless of case. An unknown one throws, and "what" tells the reader of
    // the message which kind of code was wrong.
    static int code(const QHash<QString, int> &map, const QString &c, const char *what)
    {
        const auto it = map.constFind(c.toLower());
        if (it == map.constEnd())
            throw Error(QStringLiteral("Unknown %1 code \"%2\"").arg(QLatin1String(what), c));
        return *it;
    }

    // Lays one object over another, going down into objects that both sides have. With a base of
    // {start: A, next: B} and {start: C} on top, the result is {start: C, next: B}. Anything else,
    // arrays included, is replaced as a whole. The base is a copy, so the caller's object stays
    // unchanged.
    static QJsonObject merged(QJsonObject base, const QJsonObject &over)
    {
        for (auto it = over.begin(); it != over.end(); ++it) {
            if (it.value().isObject() && base.value(it.key()).isObject())
                base.insert(it.key(), merged(base.value(it.key()).toObject(), it.value().toObject()));
            else
                base.insert(it.key(), it.value());
        }
        return base;
    }

    static QString expand(QString s, const QJsonObject &vars)
    {
        for (auto it = vars.begin(); it != vars.end(); ++it)
            s.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value().toString());
        // A pair of braces left over means a variable that the engine doesn't define, so the build
        // stops instead of shipping a broken address.
        if (s.contains(QLatin1Char('{')) && s.contains(QLatin1Char('}')))
            throw Error(QStringLiteral("Unresolved variable in \"%1\"").arg(s));
        return s;
    }

    // Builds the engine table and its detail tables. Detail rows refer to an engine by the ID it
    // got here, and codes are resolved through the maps, so lookups must have run before.
    void engines(const QJsonObject &E)
    {
        // The sizes and required marks are enforced for each engine by Table::add. Columns that
        // addEngine doesn't fill stay null, so a newly required column also needs a value there.
        QList<CdsFieldDef> f{
            field("ID", CdsFieldType::AutoInc),
            field("Name", CdsFieldType::String, 100, true),
            field("Ext", CdsFieldType::String, 10),
            field("Country_ID", CdsFieldType::Integer, 0, true),
            field("Language_ID", CdsFieldType::Integer, 0, true),
            field("EngineType_ID", CdsFieldType::Integer, 0, true),
            field("SubmitCosts", CdsFieldType::Currency),
            field("Comments", CdsFieldType::String, 250),
            field("URL", CdsFieldType::String, 250, true),
            field("EncodeURL", CdsFieldType::Boolean, 0, true),
            field("LastCheckCRC", CdsFieldType::Integer),
            field("SubURL", CdsFieldType::String, 255),
            field("SubMethod", CdsFieldType::String, 5),
            field("SubAdditParams", CdsFieldType::String, 255),
            field("SubPostData", CdsFieldType::String, 255),
            field("SubRefernceName", CdsFieldType::String, 255),
            field("SubManualURL", CdsFieldType::String, 255),
            field("SubComments", CdsFieldType::String, 250),
            field("SubLastSubmittedURL", CdsFieldType::String, 250),
            field("SubURLLastVerified", CdsFieldType::DateTime),
            field("SubURLLastUsed", CdsFieldType::DateTime),
            field("SubLastChangeCRC", CdsFieldType::DateTime),
            field("SubManual", CdsFieldType::Boolean, 0, true),
            field("SubMinDay", CdsFieldType::Integer),
            field("SubMaxDay", CdsFieldType::Integer),
            field("RanNextURL", CdsFieldType::String, 250),
            field("RanStartURL", CdsFieldType::String, 250),
            field("RanFoundTitleBegin", CdsFieldType::String, 250),
            field("RanResultsPerPage", CdsFieldType::Integer),
            field("RanNextPageStarts", CdsFieldType::Float),
            field("RanMatchesStart", CdsFieldType::String, 250),
            field("RanMatchesEnd", CdsFieldType::String, 250),
            field("RanResetCounter", CdsFieldType::Boolean),
            field("RanParameterMark", CdsFieldType::String, 2),
            field("RanAdditParams", CdsFieldType::String, 250),
            field("RanLastModified", CdsFieldType::DateTime),
            field("RanLastVerified", CdsFieldType::DateTime),
            field("RanLastAccessed", CdsFieldType::DateTime),
            field("RanMaxAllowedMatches", CdsFieldType::Integer),
            field("Importance_ID", CdsFieldType::Integer, 0, true),
            field("Status_ID", CdsFieldType::Integer, 0, true),
            field("SubFormName", CdsFieldType::String, 100),
            field("SubFormID", CdsFieldType::Integer),
            field("RanNumberStart", CdsFieldType::String, 200),
            field("RanNumberEnd", CdsFieldType::String, 200),
            field("Logo_ID", CdsFieldType::Integer),
            field("RanNextPageStart", CdsFieldType::String, 100),
            field("RanNextPageEnd", CdsFieldType::String, 100),
            field("RanFoundTitleEnd", CdsFieldType::String, 100),
            field("RanFoundTitleRegEx", CdsFieldType::String, 250),
            field("Family_ID", CdsFieldType::Integer),
            field("DomainExistsURL", CdsFieldType::String, 250),
        };
        Table engines(f);
        // The shared layout of the four detail tables, which differ only in the name of their
        // second column and in the text size.
        auto detail = [](const QString &idField, int size) {
            return QList<CdsFieldDef>{field("Engine_ID", CdsFieldType::Integer, 0, true),
                                      field(idField, CdsFieldType::Integer, 0, true),
                                      field("Name", CdsFieldType::String, size, true),
                                      field("Value", CdsFieldType::String, size, true)};
        };
        // This table and the one for web types get no rows here and are written with just their
        // columns.
        Table categories(detail(QStringLiteral("Category_ID"), 100));
        Table languages(detail(QStringLiteral("Language_ID"), 50));
        Table webtypes(detail(QStringLiteral("WebType_ID"), 50));
        Table countries(detail(QStringLiteral("Country_ID"), 50));
        Table fields({field("Engine_ID", CdsFieldType::Integer, 0, true),
                      field("Field_ID", CdsFieldType::Integer, 0, true),
                      field("RefField_ID", CdsFieldType::Integer, 0, true),
                      field("Value", CdsFieldType::String, 100)});

        // One counter for main engines and country versions alike, so their IDs follow the order
        // in which they are added.
        int id = 0;
        QSet<QString> names;
        // Adds one engine with its form fields, languages and countries, and returns its ID. A
        // main engine has family 0; a country version carries the ID of its main engine.
        auto addEngine = [&](const QJsonObject &e, int familyID) {
            const QJsonObject vars = e.value("vars").toObject();
            const QString name = e.value("name").toString();
            // Compared without regard to case. As a country version inherits the main engine's
            // values, it must bring its own name or it is rejected here.
            if (names.contains(name.toLower()))
                throw Error(QStringLiteral("Engine \"%1\" listed twice").arg(name));
            names.insert(name.toLower());
            const int engineID = ++id;
            QHash<QString, CdsValue> row{
                {"ID", qint64(engineID)},
                {"Name", name},
                {"Ext", str(e.value("ext").toString())},
                {"Country_ID", qint64(code(countryByCode, e.value("country").toString(), "country"))},
                {"Language_ID", qint64(code(languageByCode, e.value("language").toString(), "language"))},
                {"EngineType_ID", qint64(code(engineTypeByName, e.value("type").toString(), "engine type"))},
                {"Comments", str(e.value("comments").toString())},
                {"URL", expand(e.value("url").toString(), vars)},
                {"Importance_ID", qint64(e.value("importance").toInt(3))},
                {"Status_ID", qint64(0)},
                {"Family_ID", qint64(familyID)},
                {"RanParameterMark", QStringLiteral("$")},
            };
            const QJsonObject r = e.value("ranking").toObject();
            // Without a ranking section these columns stay null, apart from the parameter mark set
            // above.
            if (!r.isEmpty()) {
                row.insert("RanStartURL", expand(r.value("start").toString(), vars));
                row.insert("RanNextURL", str(expand(r.value("next").toString(), vars)));
                // The three markers from here on are escaped by markerText. The number markers and
                // the end of the title are stored just as the source has them.
                row.insert("RanFoundTitleBegin", str(markerText(r.value("titleBegin").toString())));
                row.insert("RanMatchesStart", str(markerText(r.value("matchesStart").toString())));
                row.insert("RanMatchesEnd", str(markerText(r.value("matchesEnd").toString())));
                // An engine that doesn't say otherwise shows ten results per page, and its page
                // counter moves in steps of 1.
                row.insert("RanResultsPerPage", qint64(r.value("resultsPerPage").toInt(10)));
                row.insert("RanNextPageStarts", r.value("nextPageStarts").toDouble(1));
                row.insert("RanResetCounter", r.value("resetCounter").toBool(false));
                row.insert("RanAdditParams", str(r.value("params").toString()));
                row.insert("RanMaxAllowedMatches", qint64(r.value("maxAllowed").toInt(0)));
                row.insert("RanNumberStart", str(r.value("numberStart").toString()));
                row.insert("RanNumberEnd", str(r.value("numberEnd").toString()));
                row.insert("RanFoundTitleEnd", str(r.value("titleEnd").toString()));
            }
            const QJsonObject s = e.value("submission").toObject();
            const QString subURL = s.value("url").toString();
            // Also set without a submission section, because the column is required. The default
            // is then true, as it is for the manual flag below.
            row.insert("EncodeURL", s.value("encode").toBool(true));
            // Without an address to send to, only the manual page remains.
            row.insert("SubManual", s.value("manual").toBool(subURL.isEmpty()));
            row.insert("SubURL", str(subURL));
            // The method is stored only together with an address, and is GET if the source names
            // none.
            row.insert("SubMethod", str(subURL.isEmpty() ? QString() : s.value("method").toString(QStringLiteral("GET"))));
            row.insert("SubManualURL", str(s.value("manualURL").toString()));
            row.insert("SubMinDay", qint64(s.value("minDays").toInt(0)));
            row.insert("SubMaxDay", qint64(s.value("maxDays").toInt(0)));
            engines.add(row);

            for (const QJsonValue &v : s.value("fields").toArray()) {
                const QJsonObject o = v.toObject();
                // Both names are resolved to IDs, so a form field or project value missing from
                // the lookup lists stops the build.
                fields.add({{"Engine_ID", qint64(engineID)},
                            {"Field_ID", qint64(code(fieldByName, o.value("field").toString(), "form field"))},
                            {"RefField_ID", qint64(code(refFieldByName, o.value("ref").toString(), "project value"))},
                            {"Value", str(o.value("value").toString())}});
            }
            for (const QJsonValue &v : s.value("languages").toArray()) {
                const QJsonObject o = v.toObject();
                languages.add({{"Engine_ID", qint64(engineID)},
                               {"Language_ID", qint64(code(languageByCode, o.value("code").toString(), "language"))},
                               {"Name", o.value("name").toString()}, {"Value", o.value("value").toString()}});
            }
            for (const QJsonValue &v : s.value("countries").toArray()) {
                const QJsonObject o = v.toObject();
                countries.add({{"Engine_ID", qint64(engineID)},
                               {"Country_ID", qint64(code(countryByCode, o.value("code").toString(), "country"))},
                               {"Name", o.value("name").toString()}, {"Value", o.value("value").toString()}});
            }
            return engineID;
        };

        for (const QJsonValue &v : E.value("engines").toArray()) {
            QJsonObject e = v.toObject();
            // Taken out of the engine before it serves as the base for its versions, which would
            // otherwise each carry the whole list.
            const QJsonArray versions = e.take("versions").toArray();
            const int family = addEngine(e, 0);
            e.remove("submission"); // a country version is never submitted to again
            for (const QJsonValue &ver : versions) {
                QJsonObject over = ver.toObject();
                // An explicit null means the same as no submission. If a version does bring its
                // own section, it is used as it stands, since the base no longer has one to merge
                // with.
                if (over.value("submission").isNull())
                    over.remove("submission");
                // The version starts from the main engine's values and changes only what it names.
                // Its variables are merged too, so a new host alone is enough to change the
                // addresses built from it.
                addEngine(merged(e, over), family);
            }
        }
        // Engines a user adds get numbers far from the shipped ones.
        engines.setAutoInc(32000);
        // Writing starts only when all engines have been accepted, so an error in the engine
        // source leaves the earlier versions of these six files in place. The lookup files have
        // been replaced by then.
        engines.write(out + QStringLiteral("SearchEngine.cds"));
        categories.write(out + QStringLiteral("AcceptedCategories.cds"));
        fields.write(out + QStringLiteral("AcceptedFields.cds"));
        languages.write(out + QStringLiteral("AcceptedLanguages.cds"));
        webtypes.write(out + QStringLiteral("AcceptedWebtypes.cds"));
        countries.write(out + QStringLiteral("AcceptedCountries.cds"));
    }
};

// Makes sure the folder ends in a slash, since Builder appends file names to it directly.
QString dirArg(const char *s)
{
    QString d = QString::fromLocal8Bit(s);
    return d.endsWith(QLatin1Char('/')) ? d : d + QLatin1Char('/');
}

} // namespace

// Returns 2 for a wrong number of arguments, 1 if the build failed and 0 on success.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <source> <iso-codes json> <locale> <output>\n", argv[0]);
        return 2;
    }
    try {
        // The values follow the order of the members: source, iso-codes, locale and output folder,
        // then the five empty maps. Moving a member in Builder means changing this line too.
        Builder b{dirArg(argv[1]), dirArg(argv[2]), dirArg(argv[3]), dirArg(argv[4]), {}, {}, {}, {}, {}};
        // Succeeds as well when the folder already exists.
        if (!QDir().mkpath(b.out))
            throw Error(QStringLiteral("Cannot create %1").arg(b.out));
        // Must come first, as it fills the maps that the engines need.
        b.lookups(readJson(b.src + QStringLiteral("lookups.json")));
        b.engines(readJson(b.src + QStringLiteral("engines.json")));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mkenginedb: %s\n", e.what());
        return 1;
    }
    return 0;
}
