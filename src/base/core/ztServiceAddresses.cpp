/*
 * Finds out which outside services have no address yet and words the message about them. One table
 * ties each setting, through a pointer to its global string, to a key name and an English caption.
 * A caller passes pointers to the settings it needs to MissingServiceAddresses and hands the
 * resulting names to MissingAddressText. The strings are read through the pointers at each check,
 * so a changed option counts at once.
 */
#include "core/ztServiceAddresses.h"

#include "core/ztGlobals.h"
#include "core/ztLocalization.h"

#include <algorithm>

namespace {

// The options dialog's key table names the services for the page and for
// the messages alike.
QString optionsText(const QString &AKey, const QString &AEnglish)
{
    return FormKeyText(QStringLiteral("TfrmOptions"), AKey, AEnglish);
}

} // namespace

const std::vector<TServiceAddress> &ServiceAddresses()
{
    static const std::vector<TServiceAddress> table = {
        {"SuggestURL", "Keyword suggestions:", &g_SuggestURL},
        {"KeywordAccountURL", "Keyword service sign-in:", &g_KeywordAccountURL},
        {"SupportEmail", "Support e-mail address:", &g_SupportEmail},
        {"SiteValueURL", "Site value service:", &g_SiteValueURL},
        {"SVIPageRankURL", "PageRank look-up:", &g_SVIPageRankURL},
        {"SVIDirectoryURL", "Directory search:", &g_SVIDirectoryURL},
        {"SVIDomainAgeURL", "Domain age look-up:", &g_SVIDomainAgeURL},
        {"TrafficRankURL", "Traffic rank service:", &g_TrafficRankURL},
        {"SVIBookmarksURL", "Social bookmarks service:", &g_SVIBookmarksURL},
        {"SVILinkArenaURL", "LinkARENA service:", &g_SVILinkArenaURL},
        {"SVITopListURL", "Top-list web site:", &g_SVITopListURL},
        {"SVITopListURLGerman", "Top-list web site (German):", &g_SVITopListURLGerman},
    };
    return table;
}

QStringList MissingServiceAddresses(std::initializer_list<const QString *> ASettings)
{
    QStringList names;
    for (const TServiceAddress &a : ServiceAddresses()) {
        // Settings are matched by pointer, not by text: a pointer to a copy of the string matches
        // no entry and is passed over silently. An address made only of blanks counts as missing.
        if (std::find(ASettings.begin(), ASettings.end(), a.Setting) == ASettings.end()
            || !a.Setting->trimmed().isEmpty())
            continue;
        // The label is reused as a name, so its colon and the "&" that marks a shortcut key go:
        // "Site value service:" becomes "Site value service".
        QString name = optionsText(QStringLiteral("lbl") + QLatin1String(a.Name), QString::fromUtf8(a.English));
        while (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        names << name.remove(QLatin1Char('&')).trimmed();
    }
    return names;
}

QString MissingAddressText(const QStringList &ANames)
{
    if (ANames.isEmpty())
        return {};
    QStringList quoted;
    for (const QString &n : ANames)
        quoted << QLatin1Char('"') + n + QLatin1Char('"');
    // Two names A and B replace the marker as "A", "B", each in its own quotes.
    return optionsText(QStringLiteral("IDS_NoServiceAddress"), QStringLiteral("No address is set for %s."))
               .replace(QLatin1String("%s"), quoted.join(QStringLiteral(", ")))
           + QLatin1Char('\n')
           + optionsText(QStringLiteral("IDS_WhereServiceAddress"),
                         QStringLiteral("Addresses of outside services are set in Options (F11), on the page "
                                        "\"Service Addresses\"."));
}
