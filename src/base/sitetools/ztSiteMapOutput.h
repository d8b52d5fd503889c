#pragma once
// The site map generator's two outputs from the checked URLs: the HTML site
// map (a template filled with one line per page, the options of
// "Customize HTML Site Map" deciding what each line shows) and the Sitemaps
// 0.9 XML index. Numbers and dates are written the same in every locale.
#include <QList>
#include <QString>
#include <QStringList>

class TXMLUrlItem;
class TXMLUrlset;

// The protocol's limit of URLs in one sitemap file.
constexpr int kMaxSitemapURLs = 50000;

enum TSiteMapSort { smsDefault, smsAscending, smsDescending };
// Default keeps the order; the others sort by URL, locale-aware and
// case-sensitive.
void SortSiteMapItems(QList<TXMLUrlItem *> &AItems, TSiteMapSort ASort);

// ---- HTML site map (options: the SiteMap... values of the program) ----------

// The link of an entry: the URL, or with relative URLs on its path relative
// to ABaseURL, ADefaultPage appended when that path names no file.
QString SiteMapLinkTarget(const TXMLUrlItem *AItem, const QString &ABaseURL, const QString &ADefaultPage);
// The start of the page's body text (blanks collapsed) from its cached
// copy, cut to ALength characters ending in "..."; empty without a copy.
QString SiteMapContentSample(const QString &ACachedFile, int ALength);
// One line per item: "<br />" and the parts the options show. Every text
// is HTML-escaped, every link too.
QStringList BuildSiteMapBody(const QList<TXMLUrlItem *> &AItems, const QString &ABaseURL,
                             const QString &ADefaultPage);
// Fills the external template (when SiteMapTemplateFile names a file) or the
// program's HTML_SITEMAP with the title, the style sheet (copied beside
// AFileName) and the body. vx::Error when it cannot be written.
void WriteHTMLSiteMap(const QString &AFileName, const QStringList &ABody, const QString &ATitle);

// ---- XML index -------------------------------------------------------------

// The loc of an item: its address, escaped where the protocol asks for it
// (characters outside printable ASCII, blanks and the like, and a "%" that
// starts no escape).
QString SiteMapXMLLoc(const TXMLUrlItem *AItem);
// The priority text of an item ("0.9"), empty when none is written: none,
// the protocol's default 0.5, or a value between 1 and 2. Automatic values
// come from the item's level. Single-precision values keep their step.
QString SiteMapXMLPriority(const TXMLUrlItem *AItem);
// The lastmod text: the fixed date "YYYY-MM-DD" (mode 2), the server's date
// and time with the zone offset (mode 0, when known), else empty.
QString SiteMapXMLLastmod(const TXMLUrlItem *AItem);
// The urlset with one url element per item, in order.
TXMLUrlset BuildXMLSiteMap(const QList<TXMLUrlItem *> &AItems);
// Writes it as UTF-8 to AFileName. vx::Error when it cannot be written.
void WriteXMLSiteMap(const QString &AFileName, const QList<TXMLUrlItem *> &AItems);

// A new empty file for an output in the private temporary folder, prefix
// "smp", ending in ASuffix. vx::Error when it cannot be made.
QString NewSiteMapTempFile(const QString &ASuffix);
