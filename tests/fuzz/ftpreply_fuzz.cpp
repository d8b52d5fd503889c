// Replies of an FTP server: the client logs on, downloads, uploads, looks for
// a file and changes folders against a loopback server that answers every
// command with the next reply of the input. Whatever it answers, nothing
// crashes, a failure says why, and a failed download leaves the local file
// as it was.
//   input: operation byte, then reply lines separated by "\n"; a reply runs up
//   to its final line ("ddd text"), continuation lines go with it.
#include "FuzzSupport.h"

#include "generalutils/muFTPLib.h"
#include "platform/TempFiles.h"

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const QByteArray kPayload = "remote file content\n";

int listenLoopback(int &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        vx::fuzz::fail("a loopback port can be opened");
    port = ntohs(a.sin_port);
    return fd;
}

void sendAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (fd >= 0 && done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += n;
    }
}

bool isFinal(const QByteArray &line)
{
    return line.size() >= 4 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1]))
           && std::isdigit(uchar(line[2])) && line[3] == ' ';
}

// Answers the client from a script; runs on its own thread while the client
// works on the calling one.
class ScriptedServer
{
public:
    ScriptedServer()
    {
        m_controlListen = listenLoopback(m_port);
        m_dataListen = listenLoopback(m_dataPort);
        m_stop = ::eventfd(0, EFD_CLOEXEC);
    }
    int port() const { return m_port; }

    void start(QList<QByteArray> lines)
    {
        m_lines = std::move(lines);
        m_next = 0;
        m_thread = std::thread([this] { serve(); });
    }

    void stop()
    {
        const uint64_t one = 1;
        if (::write(m_stop, &one, sizeof one) != sizeof one)
            vx::fuzz::fail("the server can be stopped");
        m_thread.join();
        uint64_t value;
        if (::read(m_stop, &value, sizeof value) != sizeof value)
            vx::fuzz::fail("the server stop is read");
    }

private:
    // The next reply: lines up to a final one. A script that ends before a
    // final line ends the connection after what is left (so the client never
    // waits for a reply that cannot come).
    QByteArray nextReply(const QByteArray &command, bool &last)
    {
        last = false;
        QByteArray out;
        while (m_next < m_lines.size()) {
            QByteArray line = m_lines[m_next++];
            if (line.endsWith('\r'))
                line.chop(1);
            const bool final = isFinal(line);
            // Passive replies always name our data port: the client must not
            // be sent to anyone else's port.
            if (final && line.startsWith("229"))
                line = "229 Entering Extended Passive Mode (|||" + QByteArray::number(m_dataPort) + "|)";
            else if (final && line.startsWith("227"))
                line = "227 Entering Passive Mode (127,0,0,1," + QByteArray::number(m_dataPort / 256) + ','
                       + QByteArray::number(m_dataPort % 256) + ')';
            out += line + "\r\n";
            if (final) {
                m_transferOpen = command.startsWith("RETR") || command.startsWith("STOR")
                                 || command.startsWith("LIST") || command.startsWith("NLST")
                                 || command.startsWith("APPE");
                m_transferOpen = m_transferOpen && line.startsWith('1');
                return out;
            }
        }
        last = true;
        return out;
    }

    void closeFd(int &fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    void reply(const QByteArray &command)
    {
        bool last = false;
        sendAll(m_control, nextReply(command, last));
        if (last)
            closeFd(m_control);
    }

    void serve()
    {
        QByteArray pending;
        for (;;) {
            std::vector<pollfd> fds{{m_stop, POLLIN, 0}, {m_controlListen, POLLIN, 0},
                                    {m_dataListen, POLLIN, 0}, {m_control, POLLIN, 0},
                                    {m_data, POLLIN, 0}};
            if (::poll(fds.data(), nfds_t(fds.size()), 5000) <= 0 || fds[0].revents)
                break;
            if (fds[1].revents & POLLIN) {
                closeFd(m_control);
                m_control = ::accept4(m_controlListen, nullptr, nullptr, SOCK_CLOEXEC);
                pending.clear();
                reply("greeting");
            }
            if (fds[2].revents & POLLIN) {
                closeFd(m_data);
                m_data = ::accept4(m_dataListen, nullptr, nullptr, SOCK_CLOEXEC);
                sendAll(m_data, kPayload);
                ::shutdown(m_data, SHUT_WR);
            }
            if (m_control >= 0 && fds[3].revents) {
                char buf[4096];
                const ssize_t n = ::recv(m_control, buf, sizeof buf, 0);
                if (n <= 0) {
                    closeFd(m_control);
                } else {
                    pending.append(buf, n);
                    qsizetype eol;
                    while (m_control >= 0 && (eol = pending.indexOf('\n')) >= 0) {
                        const QByteArray command = pending.left(eol).trimmed().toUpper();
                        pending.remove(0, eol + 1);
                        reply(command);
                    }
                }
            }
            if (m_data >= 0 && fds[4].revents) {
                char buf[4096];
                if (::recv(m_data, buf, sizeof buf, 0) <= 0) {
                    closeFd(m_data);
                    // The transfer is over: its closing reply follows unasked.
                    if (m_transferOpen && m_control >= 0) {
                        m_transferOpen = false;
                        reply("transfer done");
                    }
                }
            }
        }
        closeFd(m_control);
        closeFd(m_data);
        m_transferOpen = false;
    }

    int m_controlListen = -1, m_dataListen = -1, m_stop = -1;
    int m_port = 0, m_dataPort = 0;
    int m_control = -1, m_data = -1;
    bool m_transferOpen = false;
    QList<QByteArray> m_lines;
    qsizetype m_next = 0;
    std::thread m_thread;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static ScriptedServer *server = [] {
        // A client waiting for a reply that does not come gives up soon.
        TFTPSettings s;
        s.ConnectTimeoutSec = 2;
        s.StallTimeoutSec = 2;
        FTPSetSettings(s);
        return new ScriptedServer;
    }();
    const int operation = data[0] % 5;
    server->start(vx::fuzz::bytes(data + 1, size - 1).split('\n'));

    TKDFTPClient client(ftpstFTP);
    bool ok = client.Connect(QStringLiteral("127.0.0.1"), QString::number(server->port()), true,
                             QStringLiteral("secret"), QStringLiteral("user"));
    const QString local = vx::fuzz::tempFile("old", QStringLiteral("download"));
    const QString upload = vx::fuzz::tempFile(kPayload, QStringLiteral("upload"));
    if (ok) {
        switch (operation) {
        case 1:
            ok = client.GetFile(local, QStringLiteral("dir/file.txt"), {});
            break;
        case 2:
            ok = client.PutFile(upload, QStringLiteral("dir/file.txt"), {});
            break;
        case 3:
            client.FileExists(QStringLiteral("file.txt"));
            break;
        case 4:
            ok = client.ChangeDir(QStringLiteral("sub/dir")) && client.ChangeDir(QStringLiteral("/abs"));
            break;
        default:
            break;
        }
    }
    server->stop();
    if (!ok)
        FUZZ_CHECK(!client.LastError().isEmpty(), QString::number(operation));
    QFile f(local);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly), local);
    const QByteArray content = f.readAll();
    if (operation == 1 && ok)
        FUZZ_CHECK(kPayload.startsWith(content), QString::fromLatin1(content));
    else
        FUZZ_CHECK(content == "old", QString::fromLatin1(content));
    return 0;
}
