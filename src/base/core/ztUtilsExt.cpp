#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"

#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "platform/Secrets.h"
#include "platform/TempFiles.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"

#include <QDesktopServices>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>
#include <zlib.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <vector>

namespace vx {

namespace {
QString workFolder()
{
    return TempFolder.isEmpty() ? privateTempFolder() : TempFolder;
}

// The memory of one checker document. The library makes a great many small
// allocations and frees them all with the document; worker threads checking
// at once would queue on the process heap's locks for each of them. So a
// document takes its memory from blocks of its own and then hands the blocks
// back for the next documents (up to a bound, the rest goes back to the
// heap). Every piece it frees is kept by size class for its next requests
// and a piece that grows leaves its old place to them, so a document's
// memory follows what it holds at once, not all it ever asked for. Large
// pieces (the lexer's buffer of a big page, which grows by reallocation)
// come from the heap one by one.
class DocMemory
{
public:
    DocMemory() { m_allocator.vtbl = &kTable; }
    ~DocMemory()
    {
        for (char *block : m_blocks)
            giveBlock(block);
        for (Header *large : m_large)
            std::free(large);
    }
    DocMemory(const DocMemory &) = delete;
    DocMemory &operator=(const DocMemory &) = delete;

    TidyAllocator *allocator() { return &m_allocator; }

private:
    static constexpr size_t kBlockSize = size_t(1) << 20;
    static constexpr size_t kLargeSize = kBlockSize / 8;
    static constexpr size_t kBlocksKept = 16;
    // Size classes: multiples of 16 bytes up to kFineLimit, then powers of
    // two up to kLargeSize.
    static constexpr size_t kFineLimit = 1024;
    static constexpr size_t kFineClasses = kFineLimit / 16;
    static constexpr size_t kClasses = kFineClasses + 7; // 2 KB ... 128 KB
    static_assert(kFineLimit << (kClasses - kFineClasses) == kLargeSize);

    // Before each piece: its room (the size of its class) and whether the
    // heap holds it alone.
    struct alignas(16) Header
    {
        size_t size;
        bool large;
    };

    static DocMemory *of(TidyAllocator *self)
    {
        return reinterpret_cast<DocMemory *>(reinterpret_cast<char *>(self) - offsetof(DocMemory, m_allocator));
    }
    static Header *headerOf(void *piece) { return static_cast<Header *>(piece) - 1; }

    // The room of the pieces of class c, and the class of a request of size
    // bytes (at most kLargeSize).
    static size_t roomOf(size_t c) { return c < kFineClasses ? (c + 1) * 16 : kFineLimit << (c - kFineClasses + 1); }
    static size_t classOf(size_t size)
    {
        if (size <= kFineLimit)
            return size < 16 ? 0 : (size + 15) / 16 - 1;
        size_t c = kFineClasses;
        while (roomOf(c) < size)
            ++c;
        return c;
    }

    void *alloc(size_t size)
    {
        if (sizeof(Header) + size > kLargeSize) {
            Header *h = static_cast<Header *>(std::malloc(sizeof(Header) + size));
            if (!h)
                return nullptr;
            m_large.push_back(h);
            *h = {size, true};
            return h + 1;
        }
        const size_t c = classOf(size);
        const size_t room = roomOf(c);
        if (void *piece = m_freed[c]) {
            m_freed[c] = *static_cast<void **>(piece);
            return piece;
        }
        const size_t need = sizeof(Header) + room;
        if (need > m_left) {
            // The rest of the block serves smaller requests later.
            keepRest();
            char *block = takeBlock();
            if (!block)
                return nullptr;
            m_blocks.push_back(block);
            m_next = block;
            m_left = kBlockSize;
        }
        Header *h = reinterpret_cast<Header *>(m_next);
        m_next += need;
        m_left -= need;
        *h = {room, false};
        return h + 1;
    }
    void *realloc(void *piece, size_t size)
    {
        if (!piece)
            return alloc(size);
        Header *h = headerOf(piece);
        if (size <= h->size)
            return piece;
        if (h->large) {
            const auto at = std::find(m_large.begin(), m_large.end(), h);
            Header *moved = static_cast<Header *>(std::realloc(h, sizeof(Header) + size));
            if (!moved)
                return nullptr;
            moved->size = size;
            *at = moved;
            return moved + 1;
        }
        void *copy = alloc(size);
        if (copy) {
            std::memcpy(copy, piece, h->size);
            free(piece);
        }
        return copy;
    }
    void free(void *piece)
    {
        if (!piece)
            return;
        if (const Header *h = headerOf(piece); !h->large) {
            const size_t c = classOf(h->size);
            *static_cast<void **>(piece) = m_freed[c];
            m_freed[c] = piece;
            return;
        }
        const auto at = std::find(m_large.begin(), m_large.end(), headerOf(piece));
        if (at != m_large.end()) {
            std::free(*at);
            m_large.erase(at);
        }
    }
    // Cuts what is left of the current block into pieces of the largest
    // classes that fit, kept as freed.
    void keepRest()
    {
        for (size_t c = kClasses; c-- > 0 && m_left > sizeof(Header);) {
            const size_t room = roomOf(c);
            while (m_left >= sizeof(Header) + room) {
                Header *h = reinterpret_cast<Header *>(m_next);
                *h = {room, false};
                m_next += sizeof(Header) + room;
                m_left -= sizeof(Header) + room;
                free(h + 1);
            }
        }
    }

    static char *takeBlock()
    {
        {
            QMutexLocker lock(&s_poolMutex);
            if (!s_pool.empty()) {
                char *block = s_pool.back();
                s_pool.pop_back();
                return block;
            }
        }
        return static_cast<char *>(std::malloc(kBlockSize));
    }
    static void giveBlock(char *block)
    {
        {
            QMutexLocker lock(&s_poolMutex);
            if (s_pool.size() < kBlocksKept) {
                s_pool.push_back(block);
                return;
            }
        }
        std::free(block);
    }

    static const TidyAllocatorVtbl kTable;
    static inline QMutex s_poolMutex;
    static inline std::vector<char *> s_pool;

    TidyAllocator m_allocator;
    std::vector<char *> m_blocks;
    std::vector<Header *> m_large;
    char *m_next = nullptr;
    size_t m_left = 0;
    void *m_freed[kClasses] = {};
};

const TidyAllocatorVtbl DocMemory::kTable = {
    [](TidyAllocator *self, size_t size) { return of(self)->alloc(size); },
    [](TidyAllocator *self, void *piece, size_t size) { return of(self)->realloc(piece, size); },
    [](TidyAllocator *self, void *piece) { of(self)->free(piece); },
    // Out of memory: what the library does by default.
    [](TidyAllocator *, ctmbstr message) {
        std::fprintf(stderr, "%s\n", message);
        std::abort();
    },
};

// One checker document, released on every path, and its findings.
class TidyCheck
{
public:
    TidyCheck() : m_doc(createDoc(m_memory.allocator())) {}
    ~TidyCheck() { tidyRelease(m_doc); }
    TidyCheck(const TidyCheck &) = delete;
    TidyCheck &operator=(const TidyCheck &) = delete;

    // The tidy program's run for an error file, step by step: options, the
    // findings sink, parse, clean-up and diagnostics; with "quiet" and no
    // markup it writes nothing else. The library's messages are English
    // unless someone picks another language, which nothing here does (the
    // language is one setting for the whole process).
    bool run(const QByteArray &page, const QByteArray &encoding)
    {
        if (!m_doc)
            return false;
        bool ok = tidyOptSetBool(m_doc, TidyEmacs, no) && tidyOptSetBool(m_doc, TidyShowWarnings, yes)
            && tidyOptSetBool(m_doc, TidyShowMarkup, no) && tidyOptSetBool(m_doc, TidyQuiet, yes)
            && tidyOptParseValue(m_doc, "input-encoding", encoding.constData());
        // Straight into the findings, with no buffer of the library's to copy
        // them from: a page full of faults has findings many times its size.
        TidyOutputSink sink;
        if (!ok || !tidyInitSink(&sink, &m_findings, [](void *findings, byte b) {
                static_cast<QByteArray *>(findings)->append(char(b));
            }) || tidySetErrorSink(m_doc, &sink) < 0)
            return false;
        // The library reads the bytes in place and never writes them.
        TidyBuffer input;
        tidyBufInit(&input);
        static char empty = 0;
        tidyBufAttach(&input, reinterpret_cast<byte *>(page.isEmpty() ? &empty : const_cast<char *>(page.constData())),
                      uint(page.size()));
        int status = tidyParseBuffer(m_doc, &input);
        tidyBufDetach(&input);
        if (status >= 0)
            status = tidyCleanAndRepair(m_doc);
        if (status >= 0)
            status = tidyRunDiagnostics(m_doc);
        return status >= 0;
    }
    QByteArray takeFindings() { return std::exchange(m_findings, {}); }

private:
    // Everything of a checker document is its own, except the library's
    // character classes: a static table that every new document fills again
    // with the same bits. The first document is made alone, so no check ever
    // reads the table half filled; later fills change no bit.
    static TidyDoc createDoc(TidyAllocator *AMemory)
    {
        static const bool classesReady = [] {
            tidyRelease(tidyCreate());
            return true;
        }();
        Q_UNUSED(classesReady);
        return tidyCreateWithAllocator(AMemory);
    }

    DocMemory m_memory; // outlives the document
    TidyDoc m_doc;
    QByteArray m_findings;
};
} // namespace

quint32 checkHtml(const QByteArray &page, const QString &encoding, QByteArray &findings)
{
    findings.clear();
    if (page.size() > kMaxCheckedPageSize)
        return hceTooLarge;
    TidyCheck check;
    if (!check.run(page, encoding.toLatin1()))
        return hceInvalidData;
    findings = check.takeFindings();
    return 0;
}

quint32 checkHtmlFile(const QString &sourceFile, const QString &encoding, QByteArray &findings)
{
    findings.clear();
    QFile f(sourceFile);
    if (!f.open(QIODevice::ReadOnly))
        return f.exists() ? hceAccessDenied : hceFileNotFound;
    // One byte past the bound is enough to refuse the page.
    const QByteArray page = f.read(kMaxCheckedPageSize + 1);
    if (f.error() != QFileDevice::NoError)
        return hceAccessDenied;
    return checkHtml(page, encoding, findings);
}

quint32 runHtmlChecker(const QString &sourceFile, const QString &errorFile,
                       const QString &encoding)
{
    // Findings of an earlier run must never pass for this run's.
    QFile::remove(errorFile);
    QByteArray findings;
    if (const quint32 rc = checkHtmlFile(sourceFile, encoding, findings))
        return rc;
    QFile out(errorFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(findings) != findings.size()
        || !out.flush()) {
        out.close();
        QFile::remove(errorFile);
        return hceWriteFault;
    }
    return 0;
}

QString htmlCheckerFailureText(quint32 rc)
{
    switch (rc) {
    case hceTooLarge:
        return QStringLiteral("The page was not checked: it is larger than %1, the most the HTML checker takes.")
            .arg(FormatFileSize(QString(), kMaxCheckedPageSize));
    case hceFileNotFound: return QStringLiteral("The page was not checked: its saved copy is missing.");
    case hceAccessDenied: return QStringLiteral("The page was not checked: its saved copy cannot be read.");
    default: return QStringLiteral("The page was not checked: the HTML checker could not read it (code %1).").arg(rc);
    }
}

void ParseProxyServer(const QString &protocol, const QString &value, QString &host,
                      QString &port)
{
    host.clear();
    port.clear();
    QString s = value;
    const qsizetype at = protocol.isEmpty() ? -1 : s.indexOf(protocol);
    if (at >= 0)
        s = s.mid(at + protocol.size() + 1); // past "<protocol>="
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        // A host without a port: the host, not a port named like a host.
        host = s.section(QLatin1Char(';'), 0, 0);
        return;
    }
    host = s.left(colon);
    s = s.mid(colon + 1);
    port = s.section(QLatin1Char(';'), 0, 0);
}

ProxyAddress parseProxyAddress(const QString &value)
{
    ProxyAddress proxy;
    QString rest = value.trimmed();
    if (rest.isEmpty())
        return proxy;
    proxy.type = ProxyAddress::Http;
    if (const qsizetype scheme = rest.indexOf(QLatin1String("://")); scheme >= 0) {
        const QString name = rest.left(scheme).toLower();
        if (name == QLatin1String("http") || name == QLatin1String("https"))
            proxy.type = ProxyAddress::Http;
        else if (name == QLatin1String("socks4"))
            proxy.type = ProxyAddress::Socks4;
        else if (name == QLatin1String("socks4a"))
            proxy.type = ProxyAddress::Socks4a;
        else if (name == QLatin1String("socks5") || name == QLatin1String("socks5h")
                 || name == QLatin1String("socks"))
            proxy.type = ProxyAddress::Socks5;
        else
            return {};
        rest = rest.mid(scheme + 3);
    }
    rest = rest.section(QLatin1Char('/'), 0, 0);
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        proxy.user = QUrl::fromPercentEncoding(userInfo.left(colon < 0 ? userInfo.size() : colon).toUtf8());
        if (colon >= 0)
            proxy.password = QUrl::fromPercentEncoding(userInfo.mid(colon + 1).toUtf8());
    }
    if (rest.startsWith(QLatin1Char('['))) { // [IPv6]:port
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        proxy.host = rest.mid(1, close < 0 ? -1 : close - 1);
        if (close >= 0 && rest.mid(close + 1).startsWith(QLatin1Char(':')))
            proxy.port = rest.mid(close + 2);
    } else {
        ParseProxyServer(QString(), rest, proxy.host, proxy.port);
    }
    if (proxy.host.isEmpty())
        return {};
    return proxy;
}

ProxyAddress systemProxy(const QString &protocol)
{
    const QByteArray name = protocol.toLower().toLatin1() + "_proxy";
    QString value = qEnvironmentVariable(name.constData()).trimmed();
    if (value.isEmpty())
        value = qEnvironmentVariable(name.toUpper().constData()).trimmed();
    return parseProxyAddress(value);
}

} // namespace vx

quint32 RunHTMLTidy(const QString &FileName, const QString & /*Reserved*/, const QString &Encoding)
{
    return vx::runHtmlChecker(FileName,
                              vx::workFolder() + QLatin1String(kTidyErrorFileName), Encoding);
}

void GetIEProxy(const QString &Protocol, QString &Host, QString &Port)
{
    const vx::ProxyAddress proxy = vx::systemProxy(Protocol);
    Host = proxy.host;
    Port = proxy.port;
}

void SetBrowserEmulation() {}

bool ParseProxyAddress(const QString &Proxy, QString &Host, quint16 &Port)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?):([0-9]{1,5})")));
    const QRegularExpressionMatch m = form.match(Proxy.trimmed());
    if (!m.hasMatch())
        return false;
    const uint port = m.captured(2).toUInt();
    if (port == 0 || port > 65535)
        return false;
    QString host = m.captured(1);
    if (host.startsWith(QLatin1Char('[')))
        host = host.mid(1, host.size() - 2);
    Host = host;
    Port = quint16(port);
    return true;
}

bool SetBrowserProxy(const QString &Proxy)
{
    QString host;
    quint16 port = 0;
    if (!ParseProxyAddress(Proxy, host, port))
        return false;
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, port));
    return true;
}

bool ClearBrowserProxy()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    return true;
}

quint32 RegisterRestart(const QString & /*CommandLine*/, quint32 /*Flags*/)
{
    return 0;
}

bool GUnzipFile(const QString &Source, const QString &Dest, qint64 MaxSize)
{
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly))
        return false;

    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) // gzip header only
        return false;
    struct End { z_stream *z; ~End() { inflateEnd(z); } } end{&zs};

    // Through the safe save: Dest is replaced only by a complete result, so
    // bad input and a full disk alike leave it as it was.
    struct Refused {};
    const auto unpack = [&](QIODevice &out) {
        std::vector<unsigned char> inBuf(65536), outBuf(65536);
        qint64 written = 0;
        bool inMember = false; // inside a gzip member that has not ended
        bool sawMember = false;
        for (;;) {
            if (zs.avail_in == 0) {
                const qint64 n = in.read(reinterpret_cast<char *>(inBuf.data()), qint64(inBuf.size()));
                if (n < 0)
                    throw Refused();
                if (n == 0)
                    break;
                zs.next_in = inBuf.data();
                zs.avail_in = uInt(n);
            }
            inMember = true;
            zs.next_out = outBuf.data();
            zs.avail_out = uInt(outBuf.size());
            const int rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                throw Refused();
            const qint64 produced = qint64(outBuf.size()) - zs.avail_out;
            written += produced;
            if (written > MaxSize)
                throw Refused(); // a bomb or an oversized file
            if (produced > 0
                && out.write(reinterpret_cast<const char *>(outBuf.data()), produced) != produced)
                throw Refused();
            if (rc == Z_STREAM_END) {
                inMember = false;
                sawMember = true;
                // Another member may follow (concatenated gzip files).
                if (inflateReset(&zs) != Z_OK)
                    throw Refused();
            } else if (rc == Z_BUF_ERROR && zs.avail_in != 0) {
                throw Refused();
            }
        }
        if (inMember || !sawMember)
            throw Refused(); // truncated, or no gzip data at all
    };
    try {
        vx::saveFileSafely(Dest, unpack);
        return true;
    } catch (const Refused &) {
    } catch (const vx::Error &) {
    }
    return false;
}

QString EncryptPassword(const QString &Text)
{
    try {
        return vx::protectSecret(Text);
    } catch (...) {
        return {};
    }
}

QString DecryptPassword(const QString &Text)
{
    if (Text.isEmpty() || !vx::isProtectedValue(Text))
        return {}; // the older encoding's key is a deployment secret we do not have
    try {
        return vx::unprotectSecret(Text);
    } catch (...) {
        return {};
    }
}

bool OpenInHTMLBrowser(const QString &URL)
{
    if (URL.startsWith(QLatin1Char('-')))
        return false;
    const QString browser = g_HTMLBrowser.trimmed();
    if (browser.isEmpty()) {
        QUrl url(URL);
        if (url.scheme().isEmpty() || url.scheme().size() == 1) // a path, or "C:"-like
            url = QFileInfo(URL).isAbsolute() ? QUrl::fromLocalFile(URL) : QUrl::fromUserInput(URL);
        return QDesktopServices::openUrl(url);
    }
    const QString program = QFileInfo(browser).isFile() ? browser : CommandLineProgram(browser);
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {URL});
}

namespace {

// The local file a "file:" URL or a path names, without its fragment.
QString localPageOf(const QString &location)
{
    const QString text = location.section(QLatin1Char('#'), 0, 0);
    const QUrl url(text);
    if (url.isLocalFile())
        return url.toLocalFile();
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return vx::percentDecode(text.mid(5));
    return text;
}

// A reference that names a file (not "http:", "data:", "//host" ...), with
// its query and fragment cut.
QString fileOfReference(const QString &reference)
{
    QString path = reference.trimmed();
    if (path.isEmpty() || path.startsWith(QLatin1String("//")))
        return {};
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    if (colon > 0 && (slash < 0 || colon < slash))
        return {}; // has a scheme
    path = path.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('?'), 0, 0);
    return vx::percentDecode(path);
}

// The name of a copy: the file's own name, or "stem_2.ext", "stem_3.ext"...
// when a copy of another file has it (compared without case: the copies may
// land on a disk that ignores case).
QString uniqueCopyName(const QString &name, const QSet<QString> &taken)
{
    if (!taken.contains(name.toLower()))
        return name;
    const QFileInfo info(name);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(suffix);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

// The canonical folders of the program's own files, whose pictures a report
// names by their full "file:" address (charts, screenshots, competitors).
QStringList programFolders()
{
    QStringList roots;
    for (const QString &folder : {AppDataFolder, DataFolder, TempFolder}) {
        const QString real = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        if (!real.isEmpty())
            roots << real + QLatin1Char('/');
    }
    return roots;
}

} // namespace

QStringList SaveBrowserPageFiles(const QString &LocationURL, const QString &FileName)
{
    const QString source = localPageOf(LocationURL);
    const QFileInfo sourceInfo(source);
    if (source.isEmpty() || !sourceInfo.isFile())
        throw vx::Error(QStringLiteral("The page \"%1\" is not a local file.").arg(LocationURL));
    const QFileInfo target(FileName);
    const QString folderName = target.completeBaseName() + QStringLiteral("_files");
    const QString folder = target.absolutePath() + QLatin1Char('/') + folderName;
    if (!QDir().mkpath(folder))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot read \"%1\": %2").arg(source, in.errorString()));
    // One character per byte, so that the page's own encoding passes unchanged.
    QString html = vx::fromSystemCodePage(in.readAll());
    in.close();

    THTMLParser parser;
    parser.Parse(html);
    TTagNodeList nodes;
    parser.Tree()->GetTags(QString(), &nodes);
    QList<QPair<QString, QString>> replacements; // reference -> new path, each once
    const QDir sourceDir = sourceInfo.absoluteDir();
    const QString sourceRoot = QFileInfo(sourceDir.absolutePath()).canonicalFilePath();
    QHash<QString, QString> copies; // canonical source file -> name of its copy
    QSet<QString> namesTaken;
    const QStringList ownFolders = programFolders();
    for (TTagNode *node : nodes) {
        QString reference;
        const QString &tag = node->Caption();
        const bool picture = tag.compare(QLatin1String("img"), Qt::CaseInsensitive) == 0;
        if (picture || tag.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0)
            reference = node->ParamValue(u"src");
        else if (tag.compare(QLatin1String("link"), Qt::CaseInsensitive) == 0)
            reference = node->ParamValue(u"href");
        std::optional<QString> from;
        QStringList allowed{sourceRoot + QLatin1Char('/')};
        if (picture && reference.trimmed().startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            // A picture of the program's own folders travels with the page;
            // any other local file stays where it is.
            const QString path = QUrl(reference.trimmed()).toLocalFile();
            if (!path.isEmpty())
                from = path;
            allowed << ownFolders;
        } else {
            const QString file = fileOfReference(reference);
            if (file.isEmpty())
                continue;
            // Only files of the page's own folder and below: a page may name any
            // file on the disk ("/home/...", "../../", "%2e%2e/"), also through a link.
            from = vx::confinedPath(sourceDir.absolutePath(), file);
        }
        if (!from)
            continue;
        const QFileInfo fromInfo(*from);
        const QString real = fromInfo.canonicalFilePath();
        const bool inside = std::any_of(allowed.cbegin(), allowed.cend(),
                                        [&real](const QString &root) { return real.startsWith(root); });
        if (!fromInfo.isFile() || real.isEmpty() || !inside)
            continue;
        QString name = copies.value(real);
        if (name.isEmpty()) {
            // Files of one name from different folders each get a copy of their own.
            name = uniqueCopyName(fromInfo.fileName(), namesTaken);
            const std::optional<QString> to = vx::confinedPath(folder, name);
            if (!to)
                continue;
            // A file that cannot be read keeps its reference where it pointed;
            // one that cannot be written fails the save (told with its cause)
            // before the page, so an earlier copy stays whole.
            if (!fromInfo.isReadable())
                continue;
            vx::copyFileSafely(*from, *to);
            copies.insert(real, name);
            namesTaken.insert(name.toLower());
        }
        const QPair<QString, QString> pair(reference, folderName + QLatin1Char('/') + name);
        if (!replacements.contains(pair))
            replacements.append(pair);
    }

    // Whole attribute values only: "a.png" must not change "banana.png".
    for (const auto &[reference, newPath] : replacements) {
        const QRegularExpression value(
            QStringLiteral("(?<=[\"'=\\s])") + QRegularExpression::escape(reference)
                + QStringLiteral("(?=[\"'\\s>])"),
            QRegularExpression::CaseInsensitiveOption);
        html.replace(value, QString(newPath).replace(QLatin1Char('\\'), QLatin1String("\\\\")));
    }
    const QByteArray bytes = vx::toSystemCodePage(html);
    vx::saveFileSafely(target.absoluteFilePath(), [&bytes](QIODevice &out) {
        if (out.write(bytes) != bytes.size())
            throw vx::Error(QStringLiteral("The page could not be written."));
    });
    QStringList rewritten;
    for (const auto &pair : replacements)
        rewritten << pair.first;
    return rewritten;
}

bool SaveBrowserPage(const QString &LocationURL, const QString &FileName, QString *Error)
{
    try {
        SaveBrowserPageFiles(LocationURL, FileName);
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()));
        return true;
    } catch (const vx::Error &e) {
        if (Error)
            *Error = e.message();
    } catch (const std::exception &e) {
        if (Error)
            *Error = QString::fromLocal8Bit(e.what());
    }
    return false;
}
