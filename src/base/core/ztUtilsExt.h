#pragma once
// The utilities that reach outside the program: the HTML checker library
// (Debian's libtidy), the system and browser proxy, opening addresses in the
// user's browser, saving a shown page with its files, gzip unpacking and the
// protection of stored passwords.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vx {

// Results of a check other than 0, in the system's error numbering.
enum HtmlCheckerError : quint32 {
    hceFileNotFound = 2,  // the page file is missing
    hceAccessDenied = 5,  // it exists but cannot be read
    hceInvalidData = 13,  // the checker could not read the page
    hceWriteFault = 29,   // the findings file could not be written
    hceTooLarge = 223,    // the page is larger than kMaxCheckedPageSize
};

// The largest page the checker takes. Its time grows with the page (seconds
// for a few megabytes of broken markup) and its findings many times faster
// (a warning line for every few bytes of a page full of faults).
inline constexpr qsizetype kMaxCheckedPageSize = 4 * 1024 * 1024;

// Checks the page in-process with the HTML checker library (Debian's
// libtidy) and the settings the tidy program is given for it: English
// messages, no emacs form, warnings shown, no markup written, quiet, the
// page read in encoding ("utf8", "latin1", "win1252", ...). findings gets
// the checker's messages as the program writes them to its error file, one
// "line L column C - Kind: text" a line. 0 when the page was checked
// (findings are no failure), else hceInvalidData, or hceTooLarge for a page
// larger than kMaxCheckedPageSize, with findings empty.
// Each call has a checker document of its own, so worker threads may check
// pages at the same time.
quint32 checkHtml(const QByteArray &page, const QString &encoding, QByteArray &findings);
// The same for the page in sourceFile; hceFileNotFound or hceAccessDenied
// when it cannot be read.
quint32 checkHtmlFile(const QString &sourceFile, const QString &encoding, QByteArray &findings);
// checkHtmlFile with the findings written to errorFile (replaced; removed
// when the check fails, so an earlier run's findings never pass for these).
quint32 runHtmlChecker(const QString &sourceFile, const QString &errorFile,
                       const QString &encoding);
// Why a check that returned rc (not 0) did not check the page, in words.
QString htmlCheckerFailureText(quint32 rc);

// The largest file GUnzipFile writes by default: the sitemap size limit.
inline constexpr qint64 kMaxGUnzipSize = 52428800;

// Splits a proxy value of the form "host:port" or the per-protocol form
// "http=a:1;ftp=b:2" for protocol.
void ParseProxyServer(const QString &protocol, const QString &value, QString &host,
                      QString &port);

// A proxy as the system names it, with its kind in the numbering of the
// proxy-type settings (g_HTTPProxyType).
struct ProxyAddress
{
    enum Type { None = 0, Http = 1, Socks4 = 2, Socks4a = 3, Socks5 = 4 };
    int type = None;
    QString host, port, user, password;
};
// Reads "host:port" or "scheme://user:password@host:port/" (schemes http,
// https, socks4, socks4a, socks5, socks5h; user and password percent-decoded,
// an IPv6 host in brackets). No scheme means an HTTP proxy. type is None and
// host empty for an empty value or an unknown scheme.
ProxyAddress parseProxyAddress(const QString &value);
// The system's proxy for protocol ("http", "ftp"): the environment variable
// "<protocol>_proxy" in lower, else upper case.
ProxyAddress systemProxy(const QString &protocol);

} // namespace vx

// The checker's findings file of RunHTMLTidy, in TempFolder.
inline constexpr const char *kTidyErrorFileName = "errors.txt";

// Runs the checker on FileName with its findings in TempFolder + "errors.txt".
// Reserved is unused. 0 on success, else a vx::HtmlCheckerError code.
quint32 RunHTMLTidy(const QString &FileName, const QString &Reserved, const QString &Encoding);

// The system proxy for "http" or "ftp" ("<protocol>_proxy" in the environment,
// in lower or upper case); both empty when none is set.
void GetIEProxy(const QString &Protocol, QString &Host, QString &Port);

// Windows' per-program rendering mode of the old browser control: there is no
// such control here, so nothing is written.
void SetBrowserEmulation();

// A proxy line as the proxy list holds it: "host:port" and nothing else (a
// name or IPv4 address, or an IPv6 address in brackets; port 1..65535).
bool ParseProxyAddress(const QString &Proxy, QString &Host, quint16 &Port);

// Routes the embedded browser (and Qt's own network access) through the proxy
// "host:port"; false when Proxy is not such an address (ParseProxyAddress). The embedded
// browser takes only host and port from it, so local addresses are not
// exempted. ClearBrowserProxy returns to the system's proxy configuration.
bool SetBrowserProxy(const QString &Proxy);
bool ClearBrowserProxy();

// Restart by the session manager after an update is a Windows service; there
// is none to register with here, so the result is always 0 ("not available").
quint32 RegisterRestart(const QString &CommandLine, quint32 Flags);

// Unpacks the gzip file Source (one or more members) into Dest. False on any
// error (a full disk among them), when Source is not gzip, or when the output
// would exceed MaxSize bytes; Dest is then left as it was (a partial result
// is never kept).
bool GUnzipFile(const QString &Source, const QString &Dest, qint64 MaxSize = vx::kMaxGUnzipSize);

// The protected form of a password ("vxenc1:" + Base64); empty on error.
QString EncryptPassword(const QString &Text);
// The password of a protected value; empty for the empty text, on any error,
// and for values of the older encoding, whose key cannot be derived here.
QString DecryptPassword(const QString &Text);

// Opens URL in g_HTMLBrowser (its program, with URL as the only argument) or,
// when that setting is blank, with the desktop's default handler. False when
// nothing could be started or URL starts with '-' (it would be read as an
// option by the browser).
bool OpenInHTMLBrowser(const QString &URL);

// Copies the local page shown at LocationURL ("file:" URL or path) to
// FileName, its images, scripts and style sheets into the folder
// "<FileName without extension>_files" beside it, and points the copy's
// references at them. References are read from the page's own text as
// written; only files in the page's folder and below are copied, and
// pictures named by a "file:" address in the program's own folders
// (AppDataFolder, DataFolder, TempFolder: a report's chart, screenshot and
// competitor pages); others, and addresses such as "http:", keep their
// references. Every copy lands
// inside the new folder, and files of one name from different folders get
// copies of their own ("a.png", "a_2.png"). Every file goes through the safe
// save. Raises vx::Error when the page itself cannot be read, or a copy
// cannot be written (the page is written last: an earlier save of it stays
// as it was). Returns the references it rewrote.
QStringList SaveBrowserPageFiles(const QString &LocationURL, const QString &FileName);
// As above, then opens FileName with the desktop. Never raises: false with
// the reason in Error, which the window shows in a warning box.
bool SaveBrowserPage(const QString &LocationURL, const QString &FileName, QString *Error = nullptr);
