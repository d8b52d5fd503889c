/*
 * Reads and writes the account list and prepares signing in on the service's web page. Loading
 * decodes lines into Items, and saving encodes the whole list before the file is touched. Add and
 * LoadFromBytes keep the e-mails in Items trimmed and free of duplicates in any letter case, and
 * IndexOf relies on the trimming. For signing in, SignInURL gives the page to open, MayFillSignIn
 * compares a page's origin with the configured one, and SignInScript repeats that comparison
 * inside the page.
 */
#include "ranking/ztKeywordAccounts.h"

#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// In the file the e-mail ends at the first "=" and the line at its break:
// an e-mail holding either is written with these escapes, "%" escaped too so
// that every e-mail reads back as it was. An e-mail of an older file holds
// none of them and reads as it stands.
const std::pair<QLatin1Char, QLatin1String> kEmailEscapes[] = {
    {QLatin1Char('%'), QLatin1String("%25")},
    {QLatin1Char('='), QLatin1String("%3D")},
    {QLatin1Char('\r'), QLatin1String("%0D")},
    {QLatin1Char('\n'), QLatin1String("%0A")},
};

// Each character is looked at once, so the "%" of an escape just written is not escaped again:
// "a=b%" becomes "a%3Db%25".
QString escapeEmail(const QString &AEmail)
{
    QString result;
    result.reserve(AEmail.size());
    for (const QChar c : AEmail) {
        const auto *escape = std::find_if(std::begin(kEmailEscapes), std::end(kEmailEscapes),
                                          [c](const auto &AEscape) { return AEscape.first == c; });
        if (escape != std::end(kEmailEscapes))
            result += escape->second;
        else
            result += c;
    }
    return result;
}

QString unescapeEmail(const QString &AText)
{
    QString result;
    result.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const auto *escape = std::find_if(std::begin(kEmailEscapes), std::end(kEmailEscapes), [&](const auto &AEscape) {
            return QStringView(AText).mid(i, 3).compare(AEscape.second, Qt::CaseInsensitive) == 0;
        });
        // Three characters are consumed, two here and one by the loop, and the result is not
        // decoded again: "%253D" gives "%3D", not "=". A "%" that starts no known escape is kept.
        if (AText.at(i) == QLatin1Char('%') && escape != std::end(kEmailEscapes)) {
            result += escape->first;
            i += 2;
        } else {
            result += AText.at(i);
        }
    }
    return result;
}

} // namespace

void TKeywordAccounts::LoadFromFile(const QString &AFileName)
{
    // Cleared first, so a missing or unreadable file leaves no accounts of an earlier load.
    Items.clear();
    QFile file(AFileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(file.errorString());
    LoadFromBytes(file.readAll());
}

void TKeywordAccounts::LoadFromBytes(const QByteArray &AContent)
{
    Items.clear();
    const QStringList lines = QString::fromUtf8(AContent).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        TKeywordAccount account;
        // Only the first "=" separates, so any in the password stay part of it; the trim above has
        // already removed the CR.
        account.Email = unescapeEmail(line.left(eq).trimmed()).trimmed();
        // An unprotected value of an older file is taken as it stands and
        // protected on the next save.
        account.Password.setStored(line.mid(eq + 1));
        if (!account.Email.isEmpty() && IndexOf(account.Email) < 0)
            Items << account;
    }
}

QByteArray TKeywordAccounts::SaveToBytes() const
{
    QByteArray content;
    for (const TKeywordAccount &a : Items) {
        // prepare() comes before stored(), so that a password loaded unprotected is written
        // protected; if it throws, the file has not been touched yet.
        a.Password.prepare();
        content += (escapeEmail(a.Email) + QLatin1Char('=') + a.Password.stored() + QStringLiteral("\r\n")).toUtf8();
    }
    return content;
}

void TKeywordAccounts::SaveToFile(const QString &AFileName) const
{
    const QByteArray content = SaveToBytes();
    // Passwords, even protected, are nobody else's business.
    vx::saveFileSafely(
        AFileName,
        [&](QIODevice &ADevice) {
            if (ADevice.write(content) != content.size())
                throw vx::Error(ADevice.errorString());
        },
        vx::FileAccess::OwnerOnly);
}

int TKeywordAccounts::IndexOf(const QString &AEmail) const
{
    // Only the argument is trimmed; the stored e-mails must be trimmed already.
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].Email.compare(AEmail.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TKeywordAccounts::Add(const QString &AEmail, const QString &APassword)
{
    // A blank e-mail is refused too, because its line would be skipped on loading.
    if (AEmail.trimmed().isEmpty() || IndexOf(AEmail) >= 0)
        return false;
    TKeywordAccount account;
    account.Email = AEmail.trimmed();
    account.Password.setPlain(APassword);
    Items << account;
    return true;
}

QUrl SignInURL(const QString &ABase, const QString &AServiceURL)
{
    QUrl url(ABase.trimmed());
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("ServiceLogin"));
    QUrlQuery query;
    // The address is percent-encoded first, so that an "&" or "=" inside it cannot end the query
    // item.
    query.addQueryItem(QStringLiteral("continue"), QString::fromLatin1(QUrl::toPercentEncoding(AServiceURL)));
    query.addQueryItem(QStringLiteral("followup"), QString::fromLatin1(QUrl::toPercentEncoding(AServiceURL)));
    url.setQuery(query);
    return url;
}

namespace {

QString httpsOrigin(const QUrl &AURL)
{
    if (!AURL.isValid() || AURL.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || AURL.host().isEmpty())
        return {};
    // As a page's location.origin reads: host in ASCII and lower case, no default port.
    QString origin = QStringLiteral("https://") + AURL.host(QUrl::FullyEncoded).toLower();
    // port(443) yields 443 when the address names none, so only a different port is written, such
    // as ":8443".
    if (AURL.port(443) != 443)
        origin += QLatin1Char(':') + QString::number(AURL.port());
    return origin;
}

} // namespace

QString SignInOrigin(const QString &ABase)
{
    return httpsOrigin(QUrl(ABase.trimmed()));
}

bool MayFillSignIn(const QUrl &APage, const QString &ABase)
{
    const QString origin = SignInOrigin(ABase);
    // An invalid page and an invalid base both give an empty origin; without the first test they
    // would count as equal.
    return !origin.isEmpty() && httpsOrigin(APage) == origin;
}

QString SignInScript(const QString &AEmail, const QString &APassword, const QString &AOrigin)
{
    // The values as JSON string literals: nothing they hold runs as script.
    const QByteArray values =
        QJsonDocument(QJsonArray{AEmail, APassword, AOrigin}).toJson(QJsonDocument::Compact);
    // v is [e-mail, password, origin]. Ids are lowered before comparing, hence "email" and
    // "passwd" in lower case; a missing element is skipped and the form is submitted all the same.
    return QStringLiteral(
               "(function(v){if(location.origin!==v[2])return 'foreign';var f=null;"
               "for(var i=0;i<document.forms.length;i++){"
               "if((document.forms[i].id||'').toLowerCase().indexOf('loginform')>=0){f=document.forms[i];break;}}"
               "if(!f)return false;"
               "function el(id){for(var j=0;j<f.elements.length;j++){"
               "if((f.elements[j].id||'').toLowerCase()===id)return f.elements[j];}return null;}"
               "var e=el('email'),p=el('passwd');if(e)e.value=v[0];if(p)p.value=v[1];f.submit();return true;})(%1)")
        .arg(QString::fromUtf8(values));
}
