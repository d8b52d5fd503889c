#include "web/ztRankThread.h"

#include "platform/Cp1252.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"
#include "web/htmlmisc.h"

#include <QFile>
#include <QStringDecoder>

#include <limits>

namespace {

QString decoded(const QString &s)
{
    return DecodeHTMLEntities(s, false);
}

QString decodedTrimmed(const QString &s)
{
    return vx::trimmedBlanks(decoded(s));
}

// A UTF-8 page read as single bytes gets its characters back. A text that
// holds characters the system code page lacks was decoded already and is
// left alone, and so is one whose bytes are not UTF-8.
QString repairUtf8(const QString &text)
{
    for (QChar c : text)
        if (vx::systemCodePageByte(c) < 0)
            return text;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString result = decoder(vx::toSystemCodePage(text));
    if (decoder.hasError() || vx::trimBlanks(result).isEmpty())
        return text;
    return result;
}

int toIntDef0(const QString &s)
{
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : 0;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

} // namespace

TTop10Item::TTop10Item(QObject *parent)
    : TCollectionItem(parent), DuplicatedMeta(new TStrings(this)), H1s(new TStrings(this)),
      HNs(new TStrings(this)), Bolds(new TStrings(this)), Alts(new TStrings(this)),
      Comments(new TStrings(this)), Links(new TStrings(this))
{
}

void TTop10Item::LoadFromFile(const QString &AFileName)
{
    try {
        QFile f(AFileName);
        if (!f.open(QIODevice::ReadOnly)) {
            m_loaded = false;
            return;
        }
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            m_loaded = false;
            return;
        }
        if (auto encoding = QStringConverter::encodingForData(bytes)) {
            QStringDecoder decoder(*encoding);
            DocSource = decoder(bytes);
            if (DocSource.startsWith(QChar(0xFEFF)))
                DocSource.remove(0, 1);
        } else {
            DocSource = vx::fromSystemCodePage(bytes);
        }
        ParseHTMLSource(DocSource);
    } catch (...) {
        m_loaded = false;
    }
}

void TTop10Item::ParseHTMLSource(const QString &Source)
{
    const QString text = HasUTF8Charset(Source) ? repairUtf8(Source) : Source;
    THTMLParser parser;
    parser.Parse(text);
    const TTagNode *tree = parser.Tree();
    TTagNodeList tags;

    Title.clear();
    DuplicatedTitle.clear();
    tree->GetTags(QStringLiteral("title"), &tags);
    if (tags.Count() > 0)
        Title = decoded(tags[0]->InnerText());
    if (tags.Count() > 1) {
        QString all;
        for (TTagNode *t : tags)
            all += t->Render() + QLatin1String("\r\n");
        DuplicatedTitle = vx::trimmedBlanks(all);
    }

    DuplicatedMeta->Clear();
    tree->GetTags(QStringLiteral("meta"), &tags);
    QStringList seenNames;
    QList<TTagNode *> seenTags;
    const auto checkDuplicate = [&](TTagNode *meta, const QString &value) {
        if (value.isEmpty())
            return;
        for (int k = 0; k < seenNames.size(); ++k) {
            if (seenNames[k].compare(value, Qt::CaseInsensitive) == 0) {
                DuplicatedMeta->Add(seenTags[k]->InnerHTML());
                DuplicatedMeta->Add(meta->InnerHTML());
                break;
            }
        }
        seenNames << value;
        seenTags << meta;
    };
    for (TTagNode *meta : tags) {
        QString kind = meta->ParamValue(u"name");
        if (kind.isEmpty())
            kind = meta->ParamValue(u"http-equiv");
        const QString content = meta->ParamValue(u"content");
        if (kind.compare(QLatin1String("description"), Qt::CaseInsensitive) == 0)
            Description = decoded(content);
        else if (kind.compare(QLatin1String("keywords"), Qt::CaseInsensitive) == 0)
            Keywords = decoded(content);
        else if (kind.compare(QLatin1String("robots"), Qt::CaseInsensitive) == 0)
            Robots = content;
        else if (kind.compare(QLatin1String("refresh"), Qt::CaseInsensitive) == 0)
            Refresh = content.section(u';', 0, 0);
        checkDuplicate(meta, vx::trimmedBlanks(meta->ParamValue(u"http-equiv")));
        checkDuplicate(meta, vx::trimmedBlanks(meta->ParamValue(u"name")));
    }

    H1s->Clear();
    tree->GetTags(QStringLiteral("h1"), &tags);
    h1 = tags.Count();
    for (TTagNode *t : tags) {
        const QString s = decodedTrimmed(t->InnerText());
        if (s.size() > 1)
            H1s->Add(s);
    }
    HNs->Clear();
    for (int level = 2; level <= 6; ++level) {
        tree->GetTags(QStringLiteral("h%1").arg(level), &tags);
        if (level == 2)
            h2 = tags.Count();
        else if (level == 3)
            h3 = tags.Count();
        for (TTagNode *t : tags) {
            const QString s = decodedTrimmed(t->InnerText());
            if (s.size() > 1)
                HNs->Add(QStringLiteral("[H%1] - %2").arg(level).arg(s));
        }
    }
    Bolds->Clear();
    for (const char *tag : {"b", "strong"}) {
        tree->GetTags(QLatin1String(tag), &tags);
        for (TTagNode *t : tags) {
            const QString s = decodedTrimmed(t->InnerText());
            if (s.size() > 1)
                Bolds->Add(s);
        }
    }

    tree->GetTags(QStringLiteral("body"), &tags);
    Body = tags.Count() > 0 ? decoded(tags[0]->InnerText()) : QString();

    Alts->Clear();
    ImagesArea = 0;
    tree->GetTags(QStringLiteral("img"), &tags);
    for (TTagNode *img : tags) {
        const QString src = img->ParamValue(u"src");
        if (!src.isEmpty())
            Alts->Add(QStringLiteral("[%1] - %2").arg(src, decodedTrimmed(img->ParamValue(u"alt"))));
        const qint64 area = qint64(toIntDef0(img->ParamValue(u"width")))
                            * qint64(toIntDef0(img->ParamValue(u"height")));
        ImagesArea = saturatingAdd(ImagesArea, area);
    }

    Comments->Clear();
    tree->GetTagsByType(QString(), &tags, 1u << ntComment);
    for (TTagNode *c : tags) {
        const QString s = decodedTrimmed(c->Text());
        if (!s.isEmpty())
            Comments->Add(s);
    }

    tree->GetTags(QStringLiteral("frame"), &tags);
    FramesCount = tags.Count();
    EmbeddedCSSs = 0;
    tree->GetTags(QStringLiteral("style"), &tags);
    for (TTagNode *t : tags)
        if (t->ParamValue(u"src").isEmpty())
            ++EmbeddedCSSs;
    ExternalCSS = 0;
    tree->GetTags(QStringLiteral("link"), &tags);
    for (TTagNode *t : tags)
        if (t->ParamValue(u"rel").compare(QLatin1String("stylesheet"), Qt::CaseInsensitive) == 0)
            ++ExternalCSS;
    tree->GetTags(QStringLiteral("script"), &tags);
    ScriptsCount = tags.Count();
    ExternalScripts = 0;
    for (TTagNode *t : tags)
        if (!t->ParamValue(u"src").isEmpty())
            ++ExternalScripts;
    EmbeddedScripts = ScriptsCount - ExternalScripts;

    SessionIDCount = 0;
    NoFollowCount = 0;
    Links->Clear();
    tree->GetTags(QStringLiteral("a"), &tags);
    for (TTagNode *a : tags) {
        const QString href = a->ParamValue(u"href");
        if (href.contains(u'?'))
            ++SessionIDCount;
        const QString target = vx::trimmedBlanks(href);
        if (SameHost(URL, target)
            && vx::trimBlanks(a->ParamValue(u"rel")).compare(QLatin1String("nofollow"), Qt::CaseInsensitive) == 0)
            ++NoFollowCount;
        if (!href.isEmpty())
            Links->Add(QStringLiteral("[%1] - %2").arg(target, decodedTrimmed(a->InnerText())));
    }
    m_loaded = true;
}
