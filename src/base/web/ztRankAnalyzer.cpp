/*
 * Names engine configurations for display and converts API keys where they enter or leave storage.
 * TPowerRankContainer holds two parallel sets of lists, m_keys in clear and m_stored protected.
 * Reading a stored property rebuilds m_stored from m_keys, and openStoredKeys goes the other way
 * after a load or import. An analyzer's single key is converted by its property accessors.
 */
#include "web/ztRankAnalyzer.h"
#include "platform/Errors.h"
#include "platform/Secrets.h"

#include <algorithm>

namespace {

QString openStored(const QString &stored)
{
    // Failure becomes an empty string, so one unreadable line does not stop the others;
    // openStoredKeys drops such lines.
    try {
        return vx::unprotectSecret(stored);
    } catch (const vx::Error &) {
        return QString(); // another user's key or a damaged value: never used as is
    }
}

bool keyLess(const QString &a, const QString &b)
{
    // Letter case only breaks ties, so "ABC" and "abc" are neighbours yet distinct, and only
    // identical strings rank as equal. Add and Normalize depend on this to find duplicates.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

QString EngineFamilyName(TEngineFamily family)
{
    switch (family) {
    case efGoogle: return QStringLiteral("Google");
    case efYahoo: return QStringLiteral("Yahoo");
    default: return QStringLiteral("Bing");
    }
}

QString TPowerRankAnalyzer::GetDisplayName() const
{
    QString name = EngineFamilyName(EngineFamily);
    if (LanguageFilter.isEmpty() && RegionFilter.isEmpty())
        return name;
    name += QStringLiteral(" (");
    if (!LanguageFilter.isEmpty())
        name += LanguageFilter.toLower() + '-';
    if (!RegionFilter.isEmpty())
        name += RegionFilter.toUpper();
    return name + ')';
}

bool TPowerRankAnalyzer::ExecuteQuery(const QString &)
{
    // Cleared so that no earlier results stand beside the failure text.
    Results.clear();
    m_resultsCount = 0;
    m_rawResults.clear();
    m_lastResponse = QStringLiteral("Rank queries through the %1 web API are not supported.")
                         .arg(EngineFamilyName(EngineFamily));
    return false;
}

QString TPowerRankAnalyzer::StoredUserKey() const { return vx::protectSecret(UserKey); }
void TPowerRankAnalyzer::SetStoredUserKey(const QString &value) { UserKey = openStored(value); }

int TKeyList::Add(const QString &s)
{
    const QStringList &lines = List();
    // The binary search needs a sorted list; after SetList, call Normalize first. Adding "b" to
    // "a", "c" returns 1.
    const auto it = std::lower_bound(lines.begin(), lines.end(), s, keyLess);
    const int index = int(it - lines.begin());
    if (it != lines.end() && *it == s)
        return index;
    Insert(index, s);
    return index;
}

void TKeyList::Normalize()
{
    QStringList lines = List();
    std::sort(lines.begin(), lines.end(), keyLess);
    // std::unique removes only adjacent repeats, hence the sort before it.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    SetList(lines);
}

TPowerRankContainer::TPowerRankContainer(QObject *parent) : TBaseComponentStorage(parent) {}

TStrings *TPowerRankContainer::stored(int i) const
{
    QStringList lines;
    for (const QString &key : m_keys[i]->List())
        lines << vx::protectSecret(key);
    m_stored[i]->SetList(lines);
    return m_stored[i];
}

void TPowerRankContainer::openStoredKeys()
{
    for (int i = 0; i < 3; ++i) {
        QStringList plain;
        // Reads m_stored directly: stored() would rebuild the list from m_keys and lose the lines
        // just loaded.
        for (const QString &line : m_stored[i]->List()) {
            const QString key = openStored(line);
            if (!key.isEmpty())
                plain << key;
        }
        m_keys[i]->SetList(plain);
        m_keys[i]->Normalize();
    }
}

void TPowerRankContainer::Loaded()
{
    openStoredKeys();
}

void TPowerRankContainer::ImportFromXML(const QString &fileName)
{
    TBaseComponentStorage::ImportFromXML(fileName);
    openStoredKeys();
}

void TPowerRankContainer::Assign(const TPersistent *source)
{
    TBaseComponentStorage::Assign(source);
    // The clear keys are copied because the source's m_stored is current only right after stored()
    // has run.
    if (auto c = qobject_cast<const TPowerRankContainer *>(source))
        for (int i = 0; i < 3; ++i)
            m_keys[i]->SetList(c->m_keys[i]->List());
}
