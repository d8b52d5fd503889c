/*
 * Keeps the program's global settings in step with the settings store through one table that ties
 * each stored key to the address and kind of a global variable. Loading, saving and restoring the
 * defaults all walk this table, and readEntry and writeEntry convert by kind. The start values
 * must be captured before a load changes the variables, which loadEntries sees to. Two more
 * records are shared: protected texts that could not be decrypted, and the update values last
 * seen, which decide what a full save leaves alone.
 */
#include "core/ztOptions.h"

#include "core/ztUtils.h"
#include "platform/DownloadLimit.h"
#include "platform/Errors.h"
#include "platform/Secrets.h"
#include "platform/Settings.h"
#include "platform/StringLists.h"

#include <QDir>
#include <QHash>
#include <functional>
#include <variant>
#include <vector>

namespace {

// How a value is stored and converted, not just its C++ type: String and Secret are both QString,
// CommaList and Sounds both QStringList.
enum class Kind { Int, Bool, String, Secret, CommaList, CharSet, Sounds };

// The variable's type is lost in the void pointer, so kind must match it; ref casts without a
// check.
struct Entry {
    const char *name;
    Kind kind;
    void *var;
};

// The variable's name is turned into the key in the store, so renaming a variable also renames its
// key and values saved under the former name are no longer found.
#define VX_SETTING(kind, var) Entry{#var, Kind::kind, &var}

// Table order is the order of reading and writing.
const std::vector<Entry> &entries()
{
    // Built once and not changed afterwards. startValues holds its values in the same order, so an
    // index into one is valid for the other.
    static const std::vector<Entry> table{
        VX_SETTING(Int, g_Language),
        VX_SETTING(String, g_DocumentsPath),
        VX_SETTING(String, g_ReportFolder),
        VX_SETTING(Bool, g_OpenLastProject),
        VX_SETTING(Bool, g_AutoRunQuickRating),
        VX_SETTING(CommaList, g_ValidHTMLExtensions),
        VX_SETTING(Int, g_HTTPProxyType),
        VX_SETTING(String, g_HTTPProxy),
        VX_SETTING(String, g_HTTPProxyPort),
        VX_SETTING(String, g_HTTPProxyUserName),
        VX_SETTING(Secret, g_HTTPProxyPassword),
        VX_SETTING(Int, g_FTPProxyType),
        VX_SETTING(String, g_FTPProxy),
        VX_SETTING(String, g_FTPProxyPort),
        VX_SETTING(String, g_FTPProxyUserName),
        VX_SETTING(Secret, g_FTPProxyPassword),
        VX_SETTING(Int, g_MaxThreads),
        VX_SETTING(Int, g_Timeout),
        VX_SETTING(Bool, g_SaveReplyPages),
        VX_SETTING(Int, g_MaxHistDays),
        VX_SETTING(Int, g_CheckerMaxLevel),
        VX_SETTING(Int, g_CheckerMaxPagesCount),
        VX_SETTING(String, g_CheckerSkipLinksText),
        VX_SETTING(String, g_CheckerFolderToSkip),
        VX_SETTING(String, g_CheckerDefaultPage),
        VX_SETTING(Bool, g_CheckerScanSubdomains),
        VX_SETTING(Int, g_ValidatorHTML),
        VX_SETTING(String, g_ValidatorSettings),
        VX_SETTING(String, g_LoadTimeEmbedded),
        VX_SETTING(Bool, g_RankingHistory),
        VX_SETTING(Int, g_RankingMaxHistDays),
        VX_SETTING(String, g_LinksToScan),
        VX_SETTING(String, g_SearchServices),
        VX_SETTING(String, g_LastUsedEngine),
        VX_SETTING(String, g_LastProject),
        VX_SETTING(String, g_MRU),
        VX_SETTING(Bool, g_BacklinksOmitInternal),
        VX_SETTING(Bool, g_BacklinksAuto),
        VX_SETTING(Bool, g_AutoResearch),
        VX_SETTING(String, g_UsernameResearch),
        VX_SETTING(Secret, g_PasswordResearch),
        VX_SETTING(Bool, g_AutoLinkMan),
        VX_SETTING(String, g_UsernameLinkMan),
        VX_SETTING(Secret, g_PasswordLinkMan),
        VX_SETTING(CharSet, WordDelimiters),
        VX_SETTING(Bool, g_UseSEOmoz),
        VX_SETTING(Bool, g_UseOwnSeoMoz),
        VX_SETTING(String, g_SeoMozUser),
        VX_SETTING(Secret, g_seoMozPassword),
        VX_SETTING(Sounds, g_Sounds),
        VX_SETTING(Bool, g_SoundsDisabled),
        VX_SETTING(Int, g_AnkerMode),
        VX_SETTING(Bool, g_ProxyActivate),
        VX_SETTING(Bool, g_ProxyRandomize),
        VX_SETTING(Int, g_ProxyMaxRequests),
        VX_SETTING(String, g_Theme),
        VX_SETTING(Int, g_MinDelayHome),
        VX_SETTING(Int, g_MaxDelayHome),
        VX_SETTING(Int, g_MinDelayQuery),
        VX_SETTING(Int, g_MaxDelayQuery),
        VX_SETTING(Bool, g_VisitHomePage),
        VX_SETTING(Bool, g_UserRandomUserAgent),
        VX_SETTING(String, g_UserAgent),
        VX_SETTING(Int, g_LastCheck),
        VX_SETTING(Int, g_UpdateInterval),
        VX_SETTING(Int, g_UpdateMode),
        VX_SETTING(Int, g_PDFH1FontSize),
        VX_SETTING(Int, g_PDFH2FontSize),
        VX_SETTING(Int, g_PDFH3FontSize),
        VX_SETTING(Int, g_PDFH4FontSize),
        VX_SETTING(String, g_PDFCommonFontName),
        VX_SETTING(Int, g_PDFCommonFontSize),
        VX_SETTING(String, g_HTMLBrowser),
        VX_SETTING(String, g_HTMLEditor),
        VX_SETTING(String, g_DefaultSeoMozID),
        VX_SETTING(Secret, g_DefaultSeoMozKey),
        VX_SETTING(Secret, g_PageSpeedKey),
        VX_SETTING(String, g_LinkMetricsAPIURL),
        VX_SETTING(String, g_PageSpeedAPIURL),
        VX_SETTING(String, g_PageSpeedDocsURL),
        VX_SETTING(String, g_PageSpeedRulesURL),
        VX_SETTING(String, g_SuggestURL),
        VX_SETTING(String, g_SiteValueURL),
        VX_SETTING(String, g_UpdateURL),
        VX_SETTING(String, g_UpdatePublicKey),
        VX_SETTING(String, g_ProductWebSiteURL),
        VX_SETTING(String, g_WikiURL),
        VX_SETTING(String, g_WikiURLGerman),
        VX_SETTING(String, g_WebArchiveURL),
        VX_SETTING(String, g_TrafficRankURL),
        VX_SETTING(String, g_PageRankURL),
        VX_SETTING(String, g_SVIPageRankURL),
        VX_SETTING(String, g_SVIDirectoryURL),
        VX_SETTING(String, g_SVIDomainAgeURL),
        VX_SETTING(String, g_SVIBookmarksURL),
        VX_SETTING(String, g_SVILinkArenaURL),
        VX_SETTING(String, g_SVITopListURL),
        VX_SETTING(String, g_SVITopListURLGerman),
        VX_SETTING(String, g_LinkMetricsSignupURL),
        VX_SETTING(String, g_ProxyProviderURL),
        VX_SETTING(String, g_ConnectionCheckURL),
        VX_SETTING(String, g_SupportEmail),
        VX_SETTING(Int, g_UnattendedTimeLimit),
        VX_SETTING(Secret, g_SiteValueCheckText),
        VX_SETTING(Int, g_MaxDownloadSize),
    };
    return table;
}

#undef VX_SETTING

template <typename T>
T &ref(const Entry &e) { return *static_cast<T *>(e.var); }

using Value = std::variant<int, bool, QString, QStringList, TCharSet>;

// Returns a copy, so later changes to the variable do not reach the saved start values.
Value valueOf(const Entry &e)
{
    switch (e.kind) {
    case Kind::Int: return ref<int>(e);
    case Kind::Bool: return ref<bool>(e);
    case Kind::String:
    case Kind::Secret: return ref<QString>(e);
    case Kind::CommaList:
    case Kind::Sounds: return ref<QStringList>(e);
    case Kind::CharSet: return ref<TCharSet>(e);
    }
    return 0;
}

void assign(const Entry &e, const Value &v)
{
    // The type to write comes from what the variant holds, so v must have been taken from the same
    // entry by valueOf.
    std::visit([&](const auto &x) { *static_cast<std::decay_t<decltype(x)> *>(e.var) = x; }, v);
}

// The program-start values, taken before the first load changes anything.
const std::vector<Value> &startValues()
{
    // Runs on the first call only; whatever the variables hold at that moment counts as the
    // default from then on.
    static const std::vector<Value> values = [] {
        std::vector<Value> v;
        for (const Entry &e : entries())
            v.push_back(valueOf(e));
        return v;
    }();
    return values;
}

// Protected values that could not be decrypted, as stored: written back
// unchanged as long as the setting stays empty.
QHash<QString, QString> &undecryptable()
{
    // Setting name -> protected text.
    static QHash<QString, QString> values;
    return values;
}

// Declared ahead because RestoreDefaultGlobalSettings needs it before its definition further down.
QHash<const void *, int> &updaterBaseline();

// A value read from an INI file as text; a list (unquoted commas) is joined again.
QString asText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// On failure out keeps its value, so a damaged number leaves the setting as it was: " 12 " gives
// 12, "12px" changes nothing.
bool readInt(const QVariant &v, int &out)
{
    if (v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::QStringList)
        return false;
    bool ok = false;
    const int value = v.toString().trimmed().toInt(&ok);
    if (ok)
        out = value;
    return ok;
}

bool readBool(const QVariant &v, bool &out)
{
    int number = 0;
    // Numbers are tried first, so "2" is true and "0" is false. Other words than the two below,
    // such as "yes", leave out untouched.
    if (readInt(v, number)) {
        out = number != 0;
        return true;
    }
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        out = text == QLatin1String("true");
        return true;
    }
    return false;
}

bool readText(const QVariant &v, QString &out)
{
    // Raw bytes are refused rather than turned into text.
    if (v.typeId() == QMetaType::QByteArray)
        return false;
    out = asText(v);
    return true;
}

QString withSlash(const QString &path)
{
    // An empty path stays empty instead of becoming "/", so that the caller can still tell that no
    // folder is set.
    return path.isEmpty() || path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

QString CharSetToString(const TCharSet &Set)
{
    QString s;
    // Only the characters 32 to 127 are written out; others in the set do not reach the text.
    for (int c = 32; c <= 127; ++c)
        if (Set.test(c))
            s += QChar(char16_t(c));
    return s;
}

TCharSet StringToCharSet(const QString &Text)
{
    TCharSet set;
    // The mask keeps the index within 0 to 255.
    for (const QChar c : Text)
        set.set(c.unicode() & 0xFF);
    return set;
}

bool IsFlagChecked(const QString &Flags, int Index)
{
    // An index outside the text counts as not checked. With "010", index 1 gives true, while 2 and
    // 3 give false.
    return Index >= 0 && Index < Flags.size() && Flags[Index] == QLatin1Char('1');
}

void ApplyDownloadSizeLimit()
{
    // The setting is in megabytes, the limit in bytes: 5 becomes 5242880, and values below 1
    // become 0. Widening to qint64 comes before the multiplication, as 2048 megabytes would
    // already overflow an int.
    vx::setDownloadSizeLimit(g_MaxDownloadSize < 1 ? 0 : qint64(g_MaxDownloadSize) * 1024 * 1024);
}

void RestoreDefaultGlobalSettings()
{
    // If nothing was loaded yet, this call itself takes the start values, and the loop then
    // changes nothing.
    const auto &values = startValues();
    const auto &table = entries();
    for (size_t i = 0; i < table.size(); ++i)
        assign(table[i], values[i]);
    // Otherwise the next save would write an old protected text back for a secret that is now
    // empty.
    undecryptable().clear();
    // The limit is held outside the table, so it has to be set again from the restored value.
    ApplyDownloadSizeLimit();
    updaterBaseline().clear();
}

namespace {

void readEntry(QSettings &settings, const Entry &e, QStringList &problems)
{
    const QString key = QString::fromLatin1(e.name);
    const QVariant v = settings.value(key);
    // A key missing from the store leaves the variable at its present value.
    if (!v.isValid())
        return;
    switch (e.kind) {
    case Kind::Int:
        // The result is not needed: an unreadable number leaves the variable alone.
        readInt(v, ref<int>(e));
        break;
    case Kind::Bool:
        readBool(v, ref<bool>(e));
        break;
    case Kind::String:
        readText(v, ref<QString>(e));
        break;
    case Kind::Secret: {
        QString stored;
        if (!readText(v, stored))
            break;
        try {
            ref<QString>(e) = vx::unprotectSecret(stored);
        } catch (const vx::Error &err) {
            // The variable is emptied and the stored text put aside under its key, so that
            // writeEntry can return it to the store unchanged. Loading goes on with the other
            // entries.
            ref<QString>(e).clear();
            undecryptable().insert(key, stored);
            problems << QStringLiteral("%1: %2").arg(key, err.message());
        }
        break;
    }
    case Kind::CommaList: {
        QString text;
        if (readText(v, text))
            ref<QStringList>(e) = vx::fromCommaText(text);
        break;
    }
    case Kind::CharSet: {
        QString text;
        if (readText(v, text)) {
            TCharSet set = StringToCharSet(text);
            // The blank is always a delimiter, whether or not the stored text contains it.
            set.set(' ');
            ref<TCharSet>(e) = set;
        }
        break;
    }
    case Kind::Sounds: {
        QString text;
        // An empty text keeps the present list of sounds, unlike CommaList, where an empty text is
        // parsed like any other.
        if (readText(v, text) && !text.isEmpty())
            ref<QStringList>(e) = vx::fromDelimitedText(text, QLatin1Char(','), QLatin1Char('"'));
        break;
    }
    }
}

void writeEntry(QSettings &settings, const Entry &e, QStringList &failures)
{
    const QString key = QString::fromLatin1(e.name);
    switch (e.kind) {
    case Kind::Int:
        settings.setValue(key, ref<int>(e));
        break;
    case Kind::Bool:
        // Written as a number, which readBool understands before it tries the words.
        settings.setValue(key, ref<bool>(e) ? 1 : 0);
        break;
    case Kind::String:
        settings.setValue(key, ref<QString>(e));
        break;
    case Kind::Secret: {
        const QString &plain = ref<QString>(e);
        // Once a new secret has been entered the variable is no longer empty, and the new one
        // replaces the text put aside.
        if (plain.isEmpty() && undecryptable().contains(key)) {
            settings.setValue(key, undecryptable().value(key));
            break;
        }
        try {
            settings.setValue(key, vx::protectSecret(plain));
        } catch (const vx::Error &err) {
            // setValue was not reached, so what the store holds under this key stays. The failure
            // is collected and the remaining entries are still written.
            failures << QStringLiteral("%1: %2").arg(key, err.message());
        }
        break;
    }
    case Kind::CommaList:
        settings.setValue(key, vx::commaText(ref<QStringList>(e)));
        break;
    case Kind::CharSet:
        settings.setValue(key, CharSetToString(ref<TCharSet>(e)));
        break;
    case Kind::Sounds:
        settings.setValue(key, vx::delimitedText(ref<QStringList>(e)));
        break;
    }
}

// The update service edits these while the main program may be running; the
// main program writes them only when it changed them itself, so it never puts
// back an older copy over what the update service saved meanwhile.
bool isUpdaterValue(const Entry &e)
{
    // Compares addresses, so no key name has to be repeated here.
    return e.var == &g_UpdateInterval || e.var == &g_UpdateMode;
}

// The updater values as this process last read or wrote them.
QHash<const void *, int> &updaterBaseline()
{
    static QHash<const void *, int> values;
    return values;
}

void rememberUpdaterValues()
{
    // Both values are of kind Int, which the ref<int> below depends on.
    updaterBaseline().clear();
    for (const Entry &e : entries())
        if (isUpdaterValue(e))
            updaterBaseline().insert(e.var, ref<int>(e));
}

// True when a full save should skip the entry. If this process read 7, the update service has
// since stored 14 and the variable is still 7, the entry is skipped and 14 survives; had the user
// set 3 here, 3 would be written. A key not yet in the store is always written.
bool unchangedUpdaterValue(const QSettings &settings, const Entry &e)
{
    if (!isUpdaterValue(e) || !settings.contains(QString::fromLatin1(e.name)))
        return false;
    const auto it = updaterBaseline().constFind(e.var);
    // Without a remembered value the start value is compared. Its index is worked out from the
    // address of e, so e must be a reference into entries() and not a copy.
    const int baseline = it != updaterBaseline().cend() ? *it : std::get<int>(startValues()[size_t(&e - entries().data())]);
    return ref<int>(e) == baseline;
}

// Reads the entries that wanted picks; returns the problems to report.
QStringList loadEntries(const std::function<bool(const Entry &)> &wanted)
{
    (void)startValues();
    QStringList problems;
    auto settings = vx::openSettings();
    settings->beginGroup(QStringLiteral("Settings"));
    for (const Entry &e : entries())
        if (wanted(e))
            readEntry(*settings, e, problems);
    settings->endGroup();
    // Checked after every load, even a partial one, because readInt accepts whatever number is
    // stored.
    if (g_Language < 1 || g_Language > 4)
        g_Language = 1;
    return problems;
}

// Writes the entries that wanted picks; vx::Error when a value cannot be
// protected (the others are written) or the store cannot be written (then
// the old file stays whole).
void saveEntries(const std::function<bool(const QSettings &, const Entry &)> &wanted)
{
    // Collects failures of single values and of the store itself, so that one exception at the end
    // reports them all, one a line.
    QStringList failures;
    try {
        vx::updateSettings([&](QSettings &settings) {
            settings.beginGroup(QStringLiteral("Settings"));
            for (const Entry &e : entries())
                if (wanted(settings, e))
                    writeEntry(settings, e, failures);
            settings.endGroup();
        });
    } catch (const vx::Error &err) {
        failures << err.message();
    }
    if (!failures.isEmpty())
        throw vx::Error(failures.join(QLatin1Char('\n')));
}

bool named(const QStringList &names, const Entry &e)
{
    // The comparison is case-sensitive, and a name that is not in the table is silently passed
    // over.
    return names.contains(QLatin1String(e.name));
}

} // namespace

QStringList LoadGlobalSettings()
{
    InitializeGlobals(); // the folder defaults must exist before they are read over
    // Entries from an earlier load would otherwise be written back although the store may hold
    // something else by now.
    undecryptable().clear();
    const QStringList problems = loadEntries([](const Entry &) { return true; });
    // Has to follow the load, since these values are what later saves are compared with.
    rememberUpdaterValues();
    ApplyDownloadSizeLimit();

    g_DocumentsPath = withSlash(g_DocumentsPath);
    // mkpath also succeeds for a folder that already exists, so the default is used only when the
    // path is empty or cannot be created.
    if (g_DocumentsPath.isEmpty() || !QDir().mkpath(g_DocumentsPath)) {
        QString documents;
        GetDocumentsFolder(documents);
        // Joined without a slash in between, so the documents folder has to end with one.
        g_DocumentsPath = documents + QStringLiteral("Vantrix 11/");
        QDir().mkpath(g_DocumentsPath);
    }
    CreateAppDataFolder();
    g_ReportFolder = withSlash(g_ReportFolder);
    if (g_ReportFolder.isEmpty() || !QDir().mkpath(g_ReportFolder)) {
        // Built on g_DocumentsPath, which is why that path is settled first.
        g_ReportFolder = g_DocumentsPath + QStringLiteral("Reports/");
        QDir().mkpath(g_ReportFolder);
    }
    return problems;
}

void SaveGlobalSettings()
{
    saveEntries([](const QSettings &settings, const Entry &e) {
        // g_LastCheck: only the update service records it.
        return e.var != &g_LastCheck && !unchangedUpdaterValue(settings, e);
    });
    // Not reached when saveEntries throws; the earlier values then stay the basis for the next
    // save.
    rememberUpdaterValues();
}

// Only fills the named variables. Unlike LoadGlobalSettings it neither creates folders nor applies
// the download limit.
QStringList LoadGlobalSettingValues(const QStringList &Names)
{
    return loadEntries([&Names](const Entry &e) { return named(Names, e); });
}

void SaveGlobalSettingValues(const QStringList &Names)
{
    // Named values are written without the exceptions of the full save, so this is the way to
    // store g_LastCheck or an update value that has not changed.
    saveEntries([&Names](const QSettings &, const Entry &e) { return named(Names, e); });
}
