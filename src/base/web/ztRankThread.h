#pragma once
// One analysed web page: the project's home page or a competitor page that
// ranks in the top ten. Only the URL is stored with the project; everything
// else is computed from the page's HTML whenever the page is loaded.
#include "generalutils/muClasses.h"

#include <QString>

class TEngineInfo;

class TTop10Item : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString URL MEMBER URL)
public:
    explicit TTop10Item(QObject *parent = nullptr);

    QString URL;
    QString DocSource;   // the page's HTML, set by the caller or LoadFromFile
    // Kept as a caller sets them; ParseHTMLSource leaves them alone.
    QString Encoding;
    QString HTML;
    int ImageCount = 0;
    int ImagesWithAlt = 0;

    bool Loaded() const { return m_loaded; }

    // Filled by ParseHTMLSource.
    QString Title;
    QString DuplicatedTitle;
    QString Description;
    QString Keywords;
    QString Robots;
    QString Refresh;
    TStrings *const DuplicatedMeta;
    TStrings *const H1s;
    int h1 = 0, h2 = 0, h3 = 0;
    TStrings *const HNs;
    TStrings *const Bolds;
    QString Body;
    TStrings *const Alts;
    qint64 ImagesArea = 0;
    TStrings *const Comments;
    int FramesCount = 0;
    int EmbeddedCSSs = 0;
    int ExternalCSS = 0;
    int ScriptsCount = 0;
    int ExternalScripts = 0;
    int EmbeddedScripts = 0;
    TStrings *const Links;
    int SessionIDCount = 0;
    int NoFollowCount = 0;

    // Reads the file (a byte-order mark selects its encoding, else the system
    // code page) into DocSource and parses it; any failure leaves Loaded false.
    void LoadFromFile(const QString &AFileName);
    void ParseHTMLSource(const QString &Source);

private:
    bool m_loaded = false;
};

class TTop10Items : public TCollection
{
    Q_OBJECT
public:
    explicit TTop10Items(QObject *parent = nullptr)
        : TCollection(itemClass<TTop10Item>(), parent) {}
    TTop10Item *Add() { return static_cast<TTop10Item *>(TCollection::Add()); }
    TTop10Item *Items(int i) const { return static_cast<TTop10Item *>(TCollection::Items(i)); }
};

// ---- Query URLs and result extraction ------------------------------------------
// A ranking query: Page starts at the engine's StartNextMatches and the counter
// at 0; the first page is BuildQueryURL, each further one BuildNextQueryURL
// while ExtractResultURLs answers true. A position is the 1-based index in List.

// The engine's URL with the search term in place of ParamMark + "SEARCHTERM".
QString BuildQueryURL(const TEngineInfo *Engine, const QString &Keyword);
// URLNext with the search term and the page value (ParamMark + "PERPAGE")
// computed from Page by the rule Params selects; advances Page (never to 0).
QString BuildNextQueryURL(const TEngineInfo *Engine, const QString &Keyword, double &Page);
// Appends the result URLs of one result page to List and advances Counter by
// their number; true when another page should be fetched. Lets the event
// loop run once after every URL.
// List is a query's list of result URLs (TEngineQueryItem::List).
bool ExtractResultURLs(const QString &Source, const TEngineInfo *Engine, QStringList &List, int &Counter,
                       int MaxCount);
// Clears List and takes the first ten results of the page.
void ExtractTop10URLs(const QString &Source, const TEngineInfo *Engine, QStringList &List);
// Whether Source is a result page of the engine at all: one of its markers
// (the title marker's text before or after its "*", the result list's start
// or end, the result count's start) occurs in it, without regard to case. A
// page without any of them (a block or captcha page, a changed layout) tells
// nothing about the results, while a page that says it found nothing still
// carries the engine's frame.
bool IsResultPage(const QString &Source, const TEngineInfo *Engine);

namespace vx {
// The keyword as it goes into a query: trimmed and form-encoded as UTF-8 as
// a whole, so the engine searches exactly what was typed ("c++", "a&b=c").
QString searchTermForQuery(const QString &keyword);
// The hosts under which engines wrap their result links in a redirect.
inline constexpr const char *kYahooRedirectHost = "r.search.yahoo.com";
inline constexpr const char *kAolRedirectHost = "search.aol.com";
} // namespace vx
