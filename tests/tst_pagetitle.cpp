/*
 * Tests the page-title path piece by piece: decoding fetched bytes as UTF-8 lines, finding the
 * title in the text, the HTTP client against a local server, and the address dialog's title button
 * that uses all three. PageServer runs a QTcpServer on its own thread, and its constructor blocks
 * until the port is known, so Url and HostAndPort can be used right after it is built. It records
 * every request path, and the title-button test compares that record before and after to show
 * refused addresses never reach the network. Tests that click the button wrap their work in
 * Prompts::StartScript and StopScript so messages are recorded, not shown.
 */
#include "gui/dialogs/url/PageTitle.h"
#include "gui/dialogs/url/URLFrm.h"
#include "gui/platform/Prompts.h"

#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

namespace {

// QUARVEL_FIXTURES is joined to "/urlitem/" by string-literal concatenation, so it must expand to
// a string literal.
const QString kFixtures = QStringLiteral(QUARVEL_FIXTURES "/urlitem/");

// Reads the whole fixture; a missing file ends the whole run through qFatal, not only the current
// test.
QByteArray Fixture(const QString& name)
{
    QFile file(kFixtures + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// "{closed}" in an address stands for 127.0.0.1 and a port that nothing
// listens on: one the system has just handed out and taken back.
QString WithClosedPort(QString address)
{
    // Addresses without the placeholder, including the empty one, come back unchanged.
    if (!address.contains(QLatin1String("{closed}")))
        return address;
    // Listening on LocalHost with no port asks the system for a free one, which close then gives
    // back.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        qFatal("no local port to be had");
    const quint16 port = probe.serverPort();
    probe.close();
    return address.replace(QLatin1String("{closed}"), QStringLiteral("127.0.0.1:%1").arg(port));
}

// A small HTTP server on 127.0.0.1 in its own thread (the client blocks the
// test's thread). One request per connection; every answer closes it.
class PageServer
{
public:
    // Blocks on m_ready until Serve has listened and stored m_port, so HostAndPort never reads the
    // initial 0.
    PageServer()
    {
        m_thread.reset(QThread::create([this] { Serve(); }));
        m_thread->start();
        m_ready.acquire();
    }

    // Serve checks m_stop between connections at least every 50 ms; a connection being served
    // finishes first, so wait can take longer.
    ~PageServer()
    {
        m_stop = true;
        m_thread->wait();
    }

    // m_port is atomic because the server thread writes it while the test thread reads it.
    QString HostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port.load()); }

    // Answers a copy taken under the lock, since ReadRequest appends from the server thread.
    QStringList Requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    // path is the second word of the request line, e.g. "GET /page/bom.html HTTP/1.1" gives
    // "/page/bom.html"; cookie is the value of the Cookie header, empty if none.
    struct Request
    {
        QByteArray path;
        QByteArray cookie;
    };

    // The server and its sockets are created in this thread and driven by blocking waits, as it
    // runs no event loop; connections are handled one at a time, each answered and closed before
    // the next is taken.
    void Serve()
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost))
            qFatal("test server cannot listen");
        m_port = server.serverPort();
        m_ready.release();
        while (!m_stop) {
            // The short timeout is what lets the loop notice m_stop.
            if (!server.waitForNewConnection(50))
                continue;
            // Owning the socket frees it at the end of each pass instead of leaving it to the
            // server.
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            if (const std::optional<Request> request = ReadRequest(*socket))
                Answer(*socket, *request);
            // Closing after each answer keeps the promise of the Connection: close header; waiting
            // lets the written bytes drain before the socket is freed.
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(2000);
        }
    }

    // Reads only up to the blank line ending the headers; a request body is never read. If nothing
    // arrives for 5 s the connection is closed unanswered. Each parsed request is recorded,
    // unknown paths included.
    std::optional<Request> ReadRequest(QTcpSocket& socket)
    {
        QByteArray head;
        while (!head.contains("\r\n\r\n")) {
            if (!socket.waitForReadyRead(5000))
                return std::nullopt;
            head += socket.readAll();
        }
        // Splitting on '\n' leaves a trailing '\r' on every line but the last; path is taken
        // between spaces and cookie is trimmed, so neither keeps it. value() yields an empty array
        // for a short line instead of failing.
        const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
        Request request;
        request.path = lines.value(0).split(' ').value(1);
        for (const QByteArray& line : lines) {
            // The header name matches in any case; mid(7) skips the seven characters of "cookie:".
            // A later Cookie line replaces an earlier one.
            if (line.toLower().startsWith("cookie:"))
                request.cookie = line.mid(7).trimmed();
        }
        QMutexLocker lock(&m_mutex);
        m_requests << QString::fromLatin1(request.path);
        return request;
    }

    // Content-Length is the body's exact size; each extra header in headers must end in "\r\n"
    // itself, as the callers' do, before the blank line that precedes the body.
    static void Send(QTcpSocket& socket, const QByteArray& status, const QByteArray& body,
                     const QByteArray& headers = {})
    {
        socket.write("HTTP/1.1 " + status
                     + "\r\nConnection: close\r\nContent-Type: text/html\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body);
        socket.waitForBytesWritten(5000);
    }

    // Sends no Content-Length and an unfinished title, then 64 KiB chunks until the client hangs
    // up or a write stalls for 5 s, so only the client's size cap can end the transfer.
    static void SendEndless(QTcpSocket& socket)
    {
        socket.write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: text/html\r\n\r\n<html><title>");
        const QByteArray chunk(64 * 1024, 'x');
        while (socket.state() == QAbstractSocket::ConnectedState) {
            socket.write(chunk);
            if (!socket.waitForBytesWritten(5000))
                break;
        }
    }

    // Routes by path: "/page/<name>" serves the fixture <name>, e.g. "/page/capitals.html".
    // "/loop" redirects to itself forever, "/to-file" redirects to a file address, and
    // "/declared-huge" announces 1 GiB but sends only "<title>", so the client must refuse on the
    // header alone. Anything else gets a 500 page.
    void Answer(QTcpSocket& socket, const Request& request)
    {
        const QByteArray& path = request.path;
        if (path.startsWith("/page/"))
            Send(socket, "200 OK", Fixture(QString::fromLatin1(path.mid(6))));
        else if (path == "/missing")
            Send(socket, "404 Not Found", Fixture(QStringLiteral("error404.html")));
        else if (path == "/redirect")
            Send(socket, "302 Found", {}, "Location: /page/capitals.html\r\n");
        else if (path == "/loop")
            Send(socket, "302 Found", {}, "Location: /loop\r\n");
        else if (path == "/to-file")
            Send(socket, "302 Found", {}, "Location: file://" + kFixtures.toUtf8() + "secret.html\r\n");
        else if (path == "/setcookie")
            Send(socket, "200 OK", "<title>cookie set</title>", "Set-Cookie: session=q42; Path=/\r\n");
        else if (path == "/needcookie")
            Send(socket, "200 OK",
                 request.cookie.contains("session=q42") ? "<title>cookie seen</title>"
                                                        : "<title>no cookie</title>");
        else if (path == "/endless")
            SendEndless(socket);
        else if (path == "/declared-huge")
            socket.write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1073741824\r\n\r\n<title>");
        else
            Send(socket, "500 Internal Server Error", "<title>unknown path</title>");
    }

    std::unique_ptr<QThread> m_thread;
    // Released once by Serve after listening and acquired once by the constructor.
    QSemaphore m_ready;
    std::atomic<bool> m_stop {false};
    std::atomic<quint16> m_port {0};
    // Mutable so the const Requests can lock it.
    mutable QMutex m_mutex;
    QStringList m_requests;
};

} // namespace

class TestPageTitle : public QObject
{
    Q_OBJECT

private:
    // One server for all tests, made in initTestCase and stopped in cleanupTestCase.
    std::unique_ptr<PageServer> m_server;

    QString Url(const QString& path) const { return "http://" + m_server->HostAndPort() + path; }

private slots:
    // Proxy variables are cleared before the server and any client exist, so no request is sent
    // through a proxy.
    void initTestCase()
    {
        // The server is local; a proxy from the environment must not sit between.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        m_server = std::make_unique<PageServer>();
    }

    // Stops and joins the server thread before the test application shuts down.
    void cleanupTestCase() { m_server.reset(); }

    // Each of CR LF, LF and CR ends one line, LF followed by CR counts as two, a final break adds
    // no empty line, and a leading byte-order mark is dropped.
    void decodeLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("all three line breaks")
            << QByteArray("a\r\nb\nc\rd") << QStringList {"a", "b", "c", "d"};
        QTest::newRow("final break ends the last line") << QByteArray("a\r\n") << QStringList {"a"};
        QTest::newRow("empty lines kept") << QByteArray("a\n\n\r\rb") << QStringList {"a", "", "", "", "b"};
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList {"a", "", "b"};
        QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBFx\ny") << QStringList {"x", "y"};
        QTest::newRow("two-byte and four-byte characters")
            << QByteArray("caf\xC3\xA9 \xF0\x9F\x98\x80") << QStringList {QStringLiteral(u"café 😀")};
    }

    void decodeLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(DecodeUtf8Lines(bytes), lines);
    }

    // Each row holds bytes that are not valid UTF-8, so DecodeUtf8Lines must throw
    // std::runtime_error instead of returning lines.
    void decodeRefusesInvalidBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Latin-1 letter") << QByteArray("caf\xE9");
        QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("sequence cut at the end") << QByteArray("ab\xE2\x82");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("fixture page") << Fixture(QStringLiteral("latin1.html"));
    }

    void decodeRefusesInvalidBytes()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, DecodeUtf8Lines(bytes));
    }

    // Tag names match in any case while the title keeps its own, inner markup and references are
    // returned as they stand, and only a bare "<title>" counts as a start tag. An end tag before
    // the start tag still counts as found, with an empty title.
    void findTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "<html><title>Hello</title></html>" << true << "Hello";
        QTest::newRow("tags in capitals, title keeps its own")
            << "<TITLE>Mixed Case</Title>" << true << "Mixed Case";
        QTest::newRow("trimmed of blanks and controls")
            << "<title> \t padded \x01</title>" << true << "padded";
        QTest::newRow("lines joined with CR") << "<title>\r  two\rparts \r</title>" << true << "two\rparts";
        QTest::newRow("end tag before start tag") << "</title><title>late</title>" << true << "";
        QTest::newRow("end tag right after start tag") << "<title></title>" << true << "";
        QTest::newRow("first of two titles") << "<title>one</title><title>two</title>" << true << "one";
        QTest::newRow("references and inner tags kept")
            << "<title>a &amp; <b>b</b></title>" << true << "a &amp; <b>b</b>";
        // A character whose full lower case is longer must not shift positions.
        QTest::newRow("dotted capital I before the tag")
            << QStringLiteral(u"\u0130\u0130<title>x</title>") << true << "x";
        QTest::newRow("no end tag") << "<title>never closed" << false << "";
        QTest::newRow("no tags") << "plain text" << false << "";
        QTest::newRow("start tag with attribute") << "<title lang=en>x</title>" << false << "";
    }

    // The value is compared only for rows where a title is expected.
    void findTitle()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(QString, title);
        const std::optional<QString> result = FindPageTitle(text);
        QCOMPARE(result.has_value(), found);
        if (found)
            QCOMPARE(*result, title);
    }

    // "/redirect" answers 302 to capitals.html, so getting that fixture's bytes shows the client
    // followed it.
    void getFollowsRedirect()
    {
        HttpClient client;
        const QByteArray body = client.Get(Url(QStringLiteral("/redirect")));
        QCOMPARE(body, Fixture(QStringLiteral("capitals.html")));
    }

    // A 404 is not a failure: Get returns the error page's body.
    void getGivesErrorPageBody()
    {
        HttpClient client;
        QCOMPARE(client.Get(Url(QStringLiteral("/missing"))), Fixture(QStringLiteral("error404.html")));
    }

    // The cookie set through one client is sent by it later but not by a fresh client.
    void cookiesLastAsLongAsTheClient()
    {
        HttpClient client;
        QCOMPARE(client.Get(Url(QStringLiteral("/needcookie"))), QByteArray("<title>no cookie</title>"));
        client.Get(Url(QStringLiteral("/setcookie")));
        QCOMPARE(client.Get(Url(QStringLiteral("/needcookie"))), QByteArray("<title>cookie seen</title>"));

        HttpClient another;
        QCOMPARE(another.Get(Url(QStringLiteral("/needcookie"))), QByteArray("<title>no cookie</title>"));
    }

    // Covers the size cap, both declared and streamed, refused file addresses, direct or by
    // redirect, a redirect loop, a malformed address and a closed port.
    void getFails_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message"); // empty: curl's own text
        const QString tooLarge = QStringLiteral("The answer from the address is larger than 4 MiB.");
        QTest::newRow("endless body") << "/endless" << tooLarge;
        QTest::newRow("declared length over the cap") << "/declared-huge" << tooLarge;
        QTest::newRow("redirect to a local file") << "/to-file"
                                                  << "";
        QTest::newRow("endless redirects") << "/loop"
                                           << "";
        QTest::newRow("local file asked for") << "file://" + kFixtures + "secret.html"
                                              << "";
        QTest::newRow("not an address") << "no address at all"
                                        << "";
        QTest::newRow("nobody listening") << "http://{closed}/"
                                          << "";
    }

    // Paths starting with '/' become addresses on the test server; "{closed}" becomes a port
    // nobody listens on.
    void getFails()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        if (address.startsWith(u'/'))
            address = Url(address);
        address = WithClosedPort(address);

        HttpClient client;
        try {
            const QByteArray body = client.Get(address);
            QFAIL(qPrintable("no failure; body starts " + QString::fromUtf8(body.left(80))));
        } catch (const std::runtime_error& error) {
            const QString text = QString::fromUtf8(error.what());
            // Every failure must carry some text, even where the exact text is not checked.
            QVERIFY(!text.isEmpty());
            if (!message.isEmpty())
                QCOMPARE(text, message);
        }
        // The client stays usable after a failure.
        QCOMPARE(client.Get(Url(QStringLiteral("/page/error404.html"))),
                 Fixture(QStringLiteral("error404.html")));
    }

    // The warning rows must be refused before any request; the error rows fail inside the client.
    void titleButton_data()
    {
        QTest::addColumn<QString>("address"); // "%1" stands for the server's host and port
        QTest::addColumn<QString>("title"); // the title box afterwards; it starts as "old"
        QTest::addColumn<int>("kind"); // the message's kind, -1 for none
        QTest::addColumn<QString>("message"); // empty: the client's own text

        const int none = -1;
        const int error = int(MsgKind::Error);
        const int warning = int(MsgKind::Warning);
        QTest::newRow("capitals in the tags") << "http://%1/page/capitals.html"
                                              << "Quarvel Test Page" << none << "";
        QTest::newRow("after a redirect") << "http://%1/redirect"
                                          << "Quarvel Test Page" << none << "";
        QTest::newRow("error page") << "http://%1/missing"
                                    << "404 Not Found" << none << "";
        QTest::newRow("title over several lines") << "http://%1/page/multiline.html"
                                                  << "First part\rsecond part\rthird" << none << "";
        QTest::newRow("byte-order mark")
            << "http://%1/page/bom.html" << QStringLiteral(u"Café mit BOM") << none << "";
        QTest::newRow("end tag first empties the box") << "http://%1/page/end-first.html"
                                                       << "" << none << "";
        QTest::newRow("no end tag leaves the box") << "http://%1/page/no-end.html"
                                                   << "old" << none << "";
        QTest::newRow("not UTF-8") << "http://%1/page/latin1.html"
                                   << "old" << warning
                                   << "Retieve title error from address, encoding is not UTF-8";
        QTest::newRow("empty address") << ""
                                       << "old" << warning << "Address can not be empty.";
        QTest::newRow("https refused") << "https://%1/page/capitals.html"
                                       << "old" << warning << "Can not retrieve title from HTTPS address.";
        QTest::newRow("https with only five characters")
            << "https"
            << "old" << warning << "Can not retrieve title from HTTPS address.";
        // Neither is refused: the request is made and fails in the client.
        QTest::newRow("HTTPS in capitals") << "HTTPS://{closed}/"
                                           << "old" << error << "";
        QTest::newRow("blank before https") << " https://{closed}/"
                                            << "old" << error << "";
        QTest::newRow("failed request")
            << "http://%1/endless"
            << "old" << error << "The answer from the address is larger than 4 MiB.";
    }

    // Builds a fresh dialog for each row with "old" in the title box, clicks the button and checks
    // the box and the recorded prompts.
    void titleButton()
    {
        QFETCH(QString, address);
        QFETCH(QString, title);
        QFETCH(int, kind);
        QFETCH(QString, message);

        Prompts::StartScript();
        const QStringList requestsBefore = m_server->Requests();
        BookEditor editor;
        TfrmURL dialog(nullptr, {editor});
        dialog.m_edtTitle->setText(QStringLiteral("old"));
        // "%1" rows point at the test server; the others may need a closed port.
        dialog.m_edtAddress->setText(address.contains(QLatin1String("%1"))
                                         ? address.arg(m_server->HostAndPort())
                                         : WithClosedPort(address));
        // The click runs the fetch before returning, so the results can be checked straight after.
        QTest::mouseClick(dialog.m_btnGetTitle, Qt::LeftButton);

        QCOMPARE(dialog.m_edtTitle->text(), title);
        if (kind < 0) {
            QVERIFY(Prompts::Recorded().empty());
        } else {
            // Exactly one message is expected, of the row's kind.
            QCOMPARE(Prompts::Recorded().size(), size_t(1));
            QCOMPARE(int(Prompts::Recorded().front().msgKind), kind);
            if (message.isEmpty())
                QVERIFY(!Prompts::Recorded().front().text.isEmpty());
            else
                QCOMPARE(Prompts::Recorded().front().text, message);
        }
        // Empty addresses and those starting with lower-case "https" must leave the server's
        // request list unchanged.
        if (address.isEmpty() || address.startsWith(QLatin1String("https")))
            QCOMPARE(m_server->Requests(), requestsBefore);
        Prompts::StopScript();
    }

    // The cookie set by the first click is sent with the second, so cookies live across clicks in
    // one dialog.
    void titleButtonKeepsCookies()
    {
        Prompts::StartScript();
        BookEditor editor;
        TfrmURL dialog(nullptr, {editor});
        dialog.m_edtAddress->setText(Url(QStringLiteral("/setcookie")));
        dialog.m_btnGetTitle->click();
        dialog.m_edtAddress->setText(Url(QStringLiteral("/needcookie")));
        dialog.m_btnGetTitle->click();
        QCOMPARE(dialog.m_edtTitle->text(), QStringLiteral("cookie seen"));
        QVERIFY(Prompts::Recorded().empty());
        Prompts::StopScript();
    }

    // No request is made: only the button's object name, label and tooltip are checked.
    void titleButtonShowsTooltip()
    {
        BookEditor editor;
        TfrmURL dialog(nullptr, {editor});
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("m_btnGetTitle"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("T"));
        QCOMPARE(button->toolTip(), QStringLiteral("Retrieve title from address"));
    }
};

// QTEST_MAIN makes a QApplication, which the dialogs, being widgets, need.
QTEST_MAIN(TestPageTitle)
#include "tst_pagetitle.moc"
