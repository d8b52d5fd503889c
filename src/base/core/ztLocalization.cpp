/*
 * Loads tab-separated text tables, answers key lookups in the active language and caches one table
 * per window name. A lookup tries the table's own texts first and then the common container. The
 * language number comes from the dispatcher, whose change signal each attached table passes on as
 * its own. FormKeyText adds two more steps, the data module's text and then the caller's fallback.
 */
#include "core/ztLocalization.h"

#include "core/ztDataModuleReports.h"

#include "core/ztDataModule.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

void TsiLangDispatcher::SetActiveLanguage(int language)
{
    if (language < 1 || language > LanguageCount)
        throw vx::Error(QStringLiteral("The interface language %1 does not exist.").arg(language));
    if (language == m_language)
        return;
    // Stored before the signal goes out, so that a slot asking for the active language already
    // gets the new one.
    m_language = language;
    emit LanguageChanged(language);
}

namespace {
// Works in one pass from left to right, so an escaped backslash followed by "n" gives a backslash
// and an "n", not a line break. A single backslash at the very end is kept.
QString unescape(const QString &s)
{
    if (!s.contains(QLatin1Char('\\')))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('\\') || i + 1 == s.size()) {
            out += c;
            continue;
        }
        const QChar n = s.at(++i);
        if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += c, out += n; // unknown escapes stay as written
    }
    return out;
}
} // namespace

void TsiLang::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot read the text table %1: %2").arg(fileName, f.errorString()));
    LoadFromText(QString::fromUtf8(f.readAll()), fileName);
}

void TsiLang::LoadFromText(const QString &text, const QString &source)
{
    // Filled apart from m_texts and moved there only at the end, so an error on a late line leaves
    // the old table whole.
    QHash<QString, QStringList> texts;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Once the key is taken off, cell 0 is English. Only the key is trimmed; blanks around a
        // text are part of it.
        QStringList cells = line.split(QLatin1Char('\t'));
        const QString key = cells.takeFirst().trimmed();
        if (key.isEmpty())
            throw vx::Error(QStringLiteral("Line %1 of the text table %2 has no key.").arg(n + 1).arg(source));
        QStringList values;
        // Every key gets exactly LanguageCount texts: missing cells become empty and surplus ones
        // are dropped. ownText relies on this when it indexes without a check.
        for (int i = 0; i < TsiLangDispatcher::LanguageCount; ++i)
            values << (i < cells.size() ? unescape(cells.at(i)) : QString());
        // A key that occurs twice keeps the texts of its later line.
        texts.insert(key, values);
    }
    m_texts = std::move(texts);
}

void TsiLang::SetDispatcher(TsiLangDispatcher *dispatcher)
{
    // Without this, a table given another dispatcher would still react to the former one.
    disconnect(m_connection);
    m_dispatcher = dispatcher;
    if (dispatcher)
        m_connection = connect(dispatcher, &TsiLangDispatcher::LanguageChanged, this, &TsiLang::ChangeLanguage);
}

int TsiLang::Language() const
{
    return m_dispatcher ? m_dispatcher->ActiveLanguage() : 1;
}

bool TsiLang::ownText(const QString &key, int language, QString &out) const
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.constEnd())
        return false;
    // Languages count from 1 and the list from 0, so French (3) is at index 2. A number out of
    // range falls back to English.
    const int i = (language >= 1 && language <= TsiLangDispatcher::LanguageCount) ? language - 1 : 0;
    out = it->at(i).isEmpty() ? it->at(0) : it->at(i);
    return true;
}

QString TsiLang::GetText(const QString &key) const
{
    return GetText(key, Language());
}

QString TsiLang::GetText(const QString &key, int language) const
{
    QString text;
    // A key present here ends the search even if its text is empty; the common table is asked only
    // about keys this one lacks.
    if (ownText(key, language, text))
        return text;
    if (m_common && m_common != this && m_common->ownText(key, language, text))
        return text;
    return QString();
}

bool TsiLang::HasKey(const QString &key) const
{
    if (m_texts.contains(key))
        return true;
    return m_common && m_common != this && m_common->m_texts.contains(key);
}

TsiLang &FormKeyTable(const QString &AName)
{
    static QHash<QString, TsiLang *> tables;
    // A reference into the hash, so the assignment below fills the cache. A table whose file
    // cannot be read is cached as well and the file is not tried again.
    TsiLang *&table = tables[AName];
    if (!table) {
        table = new TsiLang(QCoreApplication::instance());
        try {
            table->LoadFromFile(QStringLiteral(":/lang/%1.tsv").arg(AName));
        } catch (const vx::Error &) {
        }
    }
    // The data module may come (or go, in tests) after the table was made.
    if (DM && table->CommonContainer() != DM->siLang) {
        table->SetCommonContainer(DM->siLang);
        table->SetDispatcher(DM->siLangDispatcher1);
    }
    return *table;
}

QString FormKeyText(const QString &AName, const QString &AKey, const QString &AFallback)
{
    const QString text = FormKeyTable(AName).GetText(AKey);
    if (!text.isEmpty())
        return text;
    // Without a data module the shipped common table still answers.
    const QString common = vx::DMText(AKey);
    if (!common.isEmpty())
        return common;
    return AFallback.isEmpty() ? AKey : AFallback;
}
