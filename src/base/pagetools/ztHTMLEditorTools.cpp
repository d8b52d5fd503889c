/*
 * Supplies the HTML editor with its tool lists, its text encoding and its meta tag fields. The
 * list functions parse the text anew on each call and return rows with the position of each
 * element or finding, so rows describe the text as it was then. Page bytes are decoded to text
 * with a UTF-8 flag, and the same flag must go back into EncodeEditorText when saving or
 * validating. Meta fields are read from the source, edited, and written back only where they
 * differ.
 */
#include "pagetools/ztHTMLEditorTools.h"

#include "core/ztProjectTypes.h"
#include "core/ztTypes.h"
#include "core/ztUtilsExt.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"
#include "web/ztHTMLValidator.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

TToolRow rowOf(TTagNode *ANode, const QString &AFirst, const QString &AText)
{
    return {AFirst, AText, ANode->ParamValue(u"id"), ANode->LineStart, ANode->ColStart};
}

QString elementText(TTagNode *ANode)
{
    return DecodeHTMLEntities(ANode->GetPCData(), false);
}

// Keeps the parser alive together with the nodes that Tags returns. Use the nodes only while this
// object exists, as they belong to the parser's tree.
struct TParsed
{
    THTMLParser Parser;
    explicit TParsed(const QString &AText) { Parser.Parse(AText); }
    TTagNodeList Tags(const QString &ATag)
    {
        TTagNodeList list;
        Parser.Tree()->GetTags(ATag, &list);
        return list;
    }
};

} // namespace

TEditorMode EditorModeOf(int AFixAction)
{
    TEditorMode m;
    switch (AFixAction) {
    case faPreview:
    case faPageCheck:
    case faLoadTime:
        m.Tool = etBrowser;
        break;
    case faScripts:
        m.Tool = etBrowser;
        m.LocateScript = true;
        break;
    case faStylesheets:
        m.Tool = etBrowser;
        m.LocateStyle = true;
        break;
    case faHeadings: m.Tool = etHeadings; break;
    case faLinks: m.Tool = etLinks; break;
    case faImages: m.Tool = etImages; break;
    // Sets only the flag; Tool keeps the default of TEditorMode, as it does for an action not
    // listed here.
    case faHeadTags: m.Metatags = true; break;
    case faValidator: m.Tool = etValidator; break;
    case faBrokenLinks: m.Tool = etBrokenLinks; break;
    default: break;
    }
    return m;
}

QList<TToolRow> ExtractTagRows(const QString &AText, TEditorTool ATool)
{
    QList<TToolRow> rows;
    TParsed parsed(AText);
    if (ATool == etHeadings) {
        // Rows are grouped by level, not by position: an H2 at the top of the page is listed after
        // an H1 further down.
        for (int level = 1; level <= 6; ++level) {
            const QString tag = QStringLiteral("H%1").arg(level);
            for (TTagNode *n : parsed.Tags(tag))
                rows.append(rowOf(n, tag, elementText(n)));
        }
    } else if (ATool == etLinks) {
        for (TTagNode *n : parsed.Tags(QStringLiteral("a")))
            rows.append(rowOf(n, n->ParamValue(u"href"), elementText(n)));
    } else if (ATool == etImages) {
        // An image has no inner text, so its alt text fills the second column.
        for (TTagNode *n : parsed.Tags(QStringLiteral("img")))
            rows.append(rowOf(n, n->ParamValue(u"src"), n->ParamValue(u"alt")));
    }
    return rows;
}

QList<TToolRow> ListBrokenLinks(const QString &AText, const QString &ABrokenURLs,
                                const QString &ABaseURL, bool AUTF8)
{
    QList<TToolRow> rows;
    QStringList broken;
    for (const QString &line : ABrokenURLs.split(QLatin1Char('\n'))) {
        const QString url = line.trimmed();
        if (!url.isEmpty())
            broken.append(url);
    }
    if (broken.isEmpty())
        return rows;
    TParsed parsed(AText);
    QString base = ABaseURL;
    const TTagNodeList bases = parsed.Tags(QStringLiteral("base"));
    // The page's first base element replaces ABaseURL if its href is not blank, as a browser would
    // resolve links.
    if (bases.Count() > 0 && !bases[0]->ParamValue(u"href").trimmed().isEmpty())
        base = CanonicalizeURL(bases[0]->ParamValue(u"href").trimmed(), vx::urlNoEncode);
    const auto isBroken = [&broken](const QString &url) {
        for (const QString &b : broken)
            if (b.compare(url, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Rows follow the order of the tag and attribute table, then the page order within each entry.
    for (const TTagAttrib &pair : LinkTagAttribs) {
        for (TTagNode *n : parsed.Tags(pair.Tag)) {
            const QString value = n->ParamValue(pair.Attrib).trimmed();
            if (value.isEmpty())
                continue;
            const QString decoded = URLDecodeText(value, AUTF8);
            QString absolute = base.isEmpty() ? QString() : CombineURL(base, decoded);
            // Without a base, or when combining gives nothing, a link that is a full URL by itself
            // can still be matched. Anything else is skipped.
            if (absolute.isEmpty() && IsValidURL(decoded))
                absolute = decoded;
            if (absolute.isEmpty() || !isBroken(absolute))
                continue;
            rows.append(rowOf(n, absolute, elementText(n)));
        }
    }
    return rows;
}

bool LocateInlineElement(const QString &AText, const QString &ATag, int &ALine, int &ACol)
{
    TParsed parsed(AText);
    const TTagNodeList tags = parsed.Tags(ATag);
    // Only the first such tag is looked at, and a src attribute means its content lies in another
    // file. ALine and ACol stay unchanged when the result is false.
    if (tags.Count() == 0 || !tags[0]->ParamValue(u"src").isEmpty())
        return false;
    ALine = tags[0]->LineStart;
    ACol = tags[0]->ColStart;
    return true;
}

namespace {
void findingRows(const TValidationInfo &AInfo, QList<TToolRow> &ARows)
{
    for (int i = 0; i < AInfo.Details()->Count(); ++i) {
        const TValidationDetail *d = AInfo.Details()->Items(i);
        // The message text alone decides the kind; whatever does not contain "hint" in any case is
        // listed as a warning.
        const bool hint = d->ErrorText.contains(QLatin1String("HINT"), Qt::CaseInsensitive);
        ARows.append({hint ? QStringLiteral("Hint") : QStringLiteral("Warning"), d->ErrorText, QString(),
                      d->LineNum, d->ColNum});
    }
}
} // namespace

bool ReadTidyFindings(const QString &AErrorFile, QList<TToolRow> &ARows)
{
    ARows.clear();
    TValidationInfo info;
    int count = 0;
    if (!ReadValidatorErrorFile(AErrorFile, info, count))
        return false;
    findingRows(info, ARows);
    return true;
}

bool ValidateText(const QString &AText, bool AUTF8, QList<TToolRow> &ARows)
{
    ARows.clear();
    // The bytes the page is saved with, checked in-process.
    QByteArray findings;
    // A result other than 0 means the checker itself failed, not that the page has errors. The
    // charset name must agree with the encoding chosen by AUTF8, or the bytes would be misread.
    if (const quint32 rc = vx::checkHtml(EncodeEditorText(AText, AUTF8),
                                         AUTF8 ? QStringLiteral("utf8") : QStringLiteral("win1252"), findings)) {
        // The list tells why it is empty.
        ARows.append({QStringLiteral("Warning"), vx::htmlCheckerFailureText(rc), QString(), 0, 0});
        return false;
    }
    TValidationInfo info;
    int count = 0;
    ReadValidatorFindings(findings, info, count);
    findingRows(info, ARows);
    return true;
}

TEditorText DecodeEditorBytes(const QByteArray &ABytes)
{
    TEditorText t;
    // Stateless makes a sequence cut off at the end count as an error. ConvertInitialBom keeps a
    // byte order mark in the text, so EncodeEditorText writes it back.
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString utf8 = strict.decode(ABytes);
    const bool valid = !strict.hasError();
    // Plain ASCII passes as UTF-8 as well. A lone byte E9 before "<" is not valid UTF-8, so such a
    // page is read in the system code page.
    if (IsUTF8Header(ABytes) || (valid && !ABytes.isEmpty())) {
        // A page that declares UTF-8 but holds other bytes keeps its bytes.
        if (valid) {
            t.Text = utf8;
            t.IsUTF8 = true;
            return t;
        }
    }
    t.Text = vx::fromSystemCodePage(ABytes);
    return t;
}

QString NumericReferencesForCp1252(const QString &AText)
{
    QString out;
    out.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        // Characters the code page holds pass unchanged, including "&", so references already in
        // the text are not escaped twice.
        if (vx::systemCodePageByte(c) >= 0) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        // A surrogate pair is one character and gives one reference: D83D DE00 becomes
        // "&#128512;". The increment skips the second half.
        if (c.isHighSurrogate() && i + 1 < AText.size() && AText[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, AText[++i]);
        out += QStringLiteral("&#%1;").arg(quint32(code));
    }
    return out;
}

QByteArray EncodeEditorText(const QString &AText, bool AUTF8)
{
    return AUTF8 ? AText.toUtf8() : vx::toSystemCodePage(NumericReferencesForCp1252(AText));
}

// "5; URL=a.html" gives 5 and "a.html"; "5" alone gives 5 and an empty URL. A delay that is not a
// number becomes 0, but the URL after it is still read.
void ParseRefresh(const QString &AContent, int &ADelay, QString &AURL)
{
    const qsizetype semi = AContent.indexOf(QLatin1Char(';'));
    bool ok = false;
    ADelay = AContent.left(semi < 0 ? AContent.size() : semi).trimmed().toInt(&ok);
    if (!ok)
        ADelay = 0;
    AURL.clear();
    if (semi < 0)
        return;
    QString rest = AContent.mid(semi + 1).trimmed();
    if (rest.startsWith(QLatin1String("url"), Qt::CaseInsensitive)) {
        const qsizetype eq = rest.indexOf(QLatin1Char('='));
        // The prefix goes only when the part before "=" is exactly "url". A bare address such as
        // "urls.html?a=1" starts the same way and is kept whole.
        if (eq >= 0 && rest.left(eq).trimmed().compare(QLatin1String("url"), Qt::CaseInsensitive) == 0)
            rest = rest.mid(eq + 1).trimmed();
    }
    AURL = rest;
}

TMetaFields LoadMetaFields(const QString &ASource)
{
    THTMLParser parser;
    parser.HTML = ASource;
    TMetaFields f;
    f.Title = parser.GetTitle();
    f.Description = parser.GetMeta(QStringLiteral("DESCRIPTION"));
    f.Keywords = parser.GetMeta(QStringLiteral("KEYWORDS"));
    f.Robots = parser.GetMeta(QStringLiteral("ROBOTS"));
    ParseRefresh(parser.GetMeta(QStringLiteral("REFRESH")), f.Delay, f.URL);
    return f;
}

QString ApplyMetaFields(const QString &ASource, const TMetaFields &AFields)
{
    // The values are read again from the same source, so a field the user left alone causes no
    // write and its markup stays as it is.
    const TMetaFields now = LoadMetaFields(ASource);
    THTMLParser parser;
    parser.HTML = ASource;
    // An emptied title differs from the old one and is written too; the same holds for description
    // and keywords.
    if (AFields.Title != now.Title)
        parser.SetTitle(AFields.Title);
    if (AFields.Description != now.Description)
        parser.SetMeta(QStringLiteral("Description"), AFields.Description, false);
    if (AFields.Keywords != now.Keywords)
        parser.SetMeta(QStringLiteral("Keywords"), AFields.Keywords, false);
    // An empty value means no choice was made and leaves the tag alone. Case is ignored, so
    // "index" does not replace "INDEX".
    if (!AFields.Robots.isEmpty() && AFields.Robots.compare(now.Robots, Qt::CaseInsensitive) != 0)
        parser.SetMeta(QStringLiteral("Robots"), AFields.Robots, false);
    const QString url = AFields.URL.trimmed();
    // A delay of 5 with the URL "a.html" is written as "5; URL=a.html", the form ParseRefresh
    // takes apart again. A delay of 0 or less writes nothing.
    if (AFields.Delay > 0 && (AFields.Delay != now.Delay || url != now.URL)) {
        QString content = QString::number(AFields.Delay);
        if (!url.isEmpty())
            content += QStringLiteral("; URL=") + url;
        parser.SetMeta(QStringLiteral("Refresh"), content, true);
    }
    return parser.HTML;
}

bool CopyToLocalSite(const QString &ALocalFile, const QString &ARemoteFile, QString &AError)
{
    QFile in(ALocalFile);
    if (!in.open(QIODevice::ReadOnly)) {
        AError = in.errorString();
        return false;
    }
    // The source is read before the target is touched, so a source that cannot be opened leaves
    // the target as it was.
    const QByteArray bytes = in.readAll();
    try {
        vx::saveFileSafely(ARemoteFile, [&bytes](QIODevice &out) { out.write(bytes); });
    } catch (const vx::Error &e) {
        AError = e.message();
        return false;
    }
    return true;
}

QString DecodeHTMLPage(const QByteArray &ABytes)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps every byte to one character, so the search works before the encoding is known.
    // Only the first 2048 bytes are looked at.
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(ABytes.left(2048)));
    // A UTF-8 byte order mark outranks the declared charset.
    if (m.hasMatch() && !ABytes.startsWith("\xEF\xBB\xBF")) {
        const QString name = m.captured(1).toLower();
        // A page declared as UTF-8 goes to DecodeEditorBytes, which checks the bytes and can fall
        // back to the system code page.
        if (name != QLatin1String("utf-8") && name != QLatin1String("utf8")) {
            QStringDecoder decoder(name.toLatin1().constData());
            // An unknown charset name, or bytes that do not fit the declared one, also end in the
            // fallback below.
            if (decoder.isValid()) {
                const QString text = decoder.decode(ABytes);
                if (!decoder.hasError())
                    return text;
            }
        }
    }
    return DecodeEditorBytes(ABytes).Text;
}
