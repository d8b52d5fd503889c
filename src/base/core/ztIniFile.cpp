/*
 * Parses INI text into sections kept in file order, answers look-ups from memory and writes the
 * result back. Load passes the file's bytes to FromBytes, and Save sends the output of ToBytes to
 * disk; the Write methods change memory only until then. m_index maps each lower-cased section
 * name to its position in m_sections, so both must change together. Comment lines and lines that
 * do not parse are not kept, so a load followed by a save drops them.
 */
#include "core/ztIniFile.h"

#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "web/ThisAndThat.h"

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>

// A byte order mark decides the encoding and is cut off (3 bytes for UTF-8, 2 for UTF-16). Without
// one the choice is left to decodeUtf8OrSystem.
QString vx::decodeTextBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decode(QStringDecoder::Utf16LE);
        return decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decode(QStringDecoder::Utf16BE);
        return decode(bytes.mid(2));
    }
    return vx::decodeUtf8OrSystem(bytes);
}

namespace {

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

QString unquoted(const QString &value)
{
    // Removes one matching outer pair and leaves inner quotes alone. The size test keeps a lone
    // quote, whose first and last character are the same one.
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString written(QString value)
{
    // CR LF is replaced first so that it becomes one space, not two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Quotes are added where reading would otherwise lose something: outer spaces would be trimmed
    // and an outer pair of quotes removed. The value "x" with its quotes is written as ""x"" and
    // reads back as "x".
    if (value != value.trimmed() || unquoted(value) != value)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

} // namespace

const QString *TIniFile::TSection::find(const QString &Key) const
{
    for (const auto &kv : Values) {
        if (kv.first.compare(Key, Qt::CaseInsensitive) == 0)
            return &kv.second;
    }
    return nullptr;
}

TIniFile TIniFile::Load(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll() has no error result of its own, so the file state is checked afterwards. An empty
    // file is no error and gives no sections.
    if (file.error() != QFileDevice::NoError)
        throw vx::Error(QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, file.errorString()));
    return FromBytes(bytes);
}

TIniFile TIniFile::FromBytes(const QByteArray &Bytes)
{
    TIniFile ini;
    // Lines end at CR LF, LF or CR: a lone CR is a line break too, never part
    // of a value (a value is written without one).
    QString text = vx::decodeTextBytes(Bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TSection *current = nullptr;
    bool skipping = false; // inside a repeated section: the first one counts
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.front() == QLatin1Char(';') || line.front() == QLatin1Char('#'))
            continue;
        if (line.front() == QLatin1Char('[')) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            if (close < 0)
                continue;
            const QString name = line.mid(1, close - 1).trimmed().toString();
            // The look-up must come before forceSection, which would create the name. A repeated
            // section is ignored whole, not merged into the first.
            skipping = ini.section(name) != nullptr;
            // Adding a section can move the stored ones, so the pointer is taken afresh at each
            // header.
            current = skipping ? nullptr : &ini.forceSection(name);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines with nothing before the '=' and entries ahead of the first section. The
        // first '=' splits, so "a=b=c" gives key "a" and value "b=c".
        if (eq <= 0 || !current || skipping)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        if (key.isEmpty() || current->find(key))
            continue;
        // Trimming comes before unquoting, so spaces inside the quotes survive.
        current->Values.append({key, unquoted(line.mid(eq + 1).trimmed().toString())});
    }
    return ini;
}

QByteArray TIniFile::ToBytes() const
{
    QString out;
    for (const TSection &s : m_sections) {
        out += QLatin1Char('[') + s.Name + QLatin1String("]\r\n");
        for (const auto &kv : s.Values)
            out += kv.first + QLatin1Char('=') + written(kv.second) + QLatin1String("\r\n");
    }
    return out.toUtf8();
}

void TIniFile::Save(const QString &FileName) const
{
    const QByteArray bytes = ToBytes();
    // A short write throws out of the callback, so it is not taken for a finished save.
    vx::saveFileSafely(FileName, [&bytes](QIODevice &device) {
        if (device.write(bytes) != bytes.size())
            throw vx::Error(device.errorString());
    });
}

const TIniFile::TSection *TIniFile::section(const QString &Name) const
{
    const auto it = m_index.constFind(Name.toLower());
    return it == m_index.cend() ? nullptr : &m_sections.at(*it);
}

// The reference points into m_sections and holds only until another section is added.
TIniFile::TSection &TIniFile::forceSection(const QString &Name)
{
    const QString key = Name.toLower();
    auto it = m_index.constFind(key);
    if (it == m_index.cend()) {
        m_sections.append(TSection{Name, {}});
        it = m_index.insert(key, int(m_sections.size()) - 1);
    }
    return m_sections[*it];
}

bool TIniFile::SectionExists(const QString &Section) const
{
    return section(Section) != nullptr;
}

QStringList TIniFile::Sections() const
{
    QStringList names;
    for (const TSection &s : m_sections)
        names << s.Name;
    return names;
}

bool TIniFile::ValueExists(const QString &Section, const QString &Key) const
{
    const TSection *s = section(Section);
    return s && s->find(Key);
}

QString TIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const
{
    const TSection *s = section(Section);
    const QString *v = s ? s->find(Key) : nullptr;
    return v ? *v : Default;
}

// A missing key reads as empty text, which fails to convert and so gives Default, as do "12px" and
// numbers too large for int.
int TIniFile::ReadInteger(const QString &Section, const QString &Key, int Default) const
{
    bool ok = false;
    const int v = ReadString(Section, Key, QString()).toInt(&ok, 10);
    return ok ? v : Default;
}

// Accepts true and false in any letter case, then whole numbers: "2" is true, "0" false, and "yes"
// gives Default.
bool TIniFile::ReadBool(const QString &Section, const QString &Key, bool Default) const
{
    const QString text = ReadString(Section, Key, QString());
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v != 0 : Default;
}

// An existing key keeps its position and spelling. The value is stored unchanged, and line breaks
// become spaces only in ToBytes.
void TIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value)
{
    TSection &s = forceSection(Section);
    for (auto &kv : s.Values) {
        if (kv.first.compare(Key, Qt::CaseInsensitive) == 0) {
            kv.second = Value;
            return;
        }
    }
    s.Values.append({Key, Value});
}

void TIniFile::WriteInteger(const QString &Section, const QString &Key, int Value)
{
    WriteString(Section, Key, QString::number(Value));
}

void TIniFile::WriteBool(const QString &Section, const QString &Key, bool Value)
{
    WriteString(Section, Key, Value ? QStringLiteral("1") : QStringLiteral("0"));
}
