/*
 * Checks IsWebAddress and WebAddressFromClipboard against tables of texts with the results they
 * must give. Each `_data` slot declares the columns and adds named rows, and QTest runs the slot
 * of the same name once per row, fetching the columns with QFETCH. The address rows show that the
 * whole text must match, and which characters may end or appear inside an address. The clipboard
 * rows show that the text is cut to kClipboardAddressChars characters before it is matched.
 */
#include "core/store/AddressMatch.h"

#include <QTest>

class TestAddressMatch : public QObject
{
    Q_OBJECT

private slots:
    void isWebAddress_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("plain http") << QByteArray("http://www.example.com/index.html") << true;
        QTest::newRow("scheme and host in capitals") << QByteArray("HTTP://WWW.Example.COM") << true;
        QTest::newRow("https with query") << QByteArray("https://a.example.org/s?q=1&r=%20#top") << true;
        QTest::newRow("ftp with path") << QByteArray("ftp://ftp.example.org/pub/file.tar.gz") << true;
        QTest::newRow("port") << QByteArray("http://example.com:8080") << true;
        // A host without a dot is rejected, even for a name that resolves.
        QTest::newRow("no dot after the scheme") << QByteArray("http://localhost/index.html") << false;
        // The match covers the whole text: blanks or a line break at either end make it fail.
        QTest::newRow("leading blank") << QByteArray(" http://example.com") << false;
        QTest::newRow("trailing line break") << QByteArray("http://example.com\r\n") << false;
        QTest::newRow("last character a dot") << QByteArray("http://example.com/page.") << false;
        QTest::newRow("last character a colon") << QByteArray("http://example.com/a:") << false;
        QTest::newRow("blank inside") << QByteArray("http://example.com/a b") << false;
        QTest::newRow("other scheme") << QByteArray("file://host.example/etc") << false;
        QTest::newRow("one slash") << QByteArray("http:/example.com") << false;
        QTest::newRow("text around the address") << QByteArray("see http://example.com") << false;
        // "&amp;" in the classes admits ';' (and &, a, m, p) but nothing else.
        QTest::newRow("semicolon last") << QByteArray("http://example.com/a;") << true;
        QTest::newRow("semicolon inside") << QByteArray("http://example.com/a;b=c") << true;
        QTest::newRow("exclamation mark") << QByteArray("http://example.com/a!") << false;
        QTest::newRow("parenthesis") << QByteArray("http://example.com/a(b)") << false;
        // A semicolon is admitted in the path but not in the host.
        QTest::newRow("semicolon in the host") << QByteArray("http://exa;mple.com") << false;
        // Letters and digits of any script are word characters, as one character each.
        QTest::newRow("letters beyond ASCII in the host") << QByteArray("http://b\xc3\xbc"
                                                                        "cher.example/")
                                                          << true;
        QTest::newRow("letter beyond ASCII last") << QByteArray("http://example.com/caf\xc3\xa9") << true;
        QTest::newRow("Cyrillic and CJK")
            << QByteArray("http://\xd0\xbf\xd1\x80.example/\xe6\x97\xa5") << true;
        // A symbol beyond ASCII is not a word character, unlike the letters in the rows above.
        QTest::newRow("symbol beyond ASCII") << QByteArray("http://example.com/\xe2\x82\xac") << false;
        // Backtracking over this text runs out of the matcher's stack.
        QTest::newRow("text the matcher gives up on") << "http://" + QByteArray("a.").repeated(352) << false;
        // A longer host still matches when it ends in a letter, so the length alone does not make
        // the matcher give up.
        QTest::newRow("long host that matches") << "http://" + QByteArray("a.").repeated(500) + "a" << true;
    }

    void isWebAddress()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, matches);
        // The rows hold UTF-8 bytes, and they are converted so that each multi-byte sequence
        // becomes one character.
        QCOMPARE(IsWebAddress(QString::fromUtf8(text)), matches);
    }

    void clipboardTextIsCut_data()
    {
        const QString head = QStringLiteral("http://example.com/");
        // Builds a text of `length` characters in all. The 19-character head is kept and the rest
        // is `fill`, so a length of 1500 gives 1481 fill characters.
        auto padded = [&](qsizetype length, QChar fill) {
            return head + QString(length - head.size(), fill);
        };

        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("address");
        QTest::newRow("short address taken whole")
            << QStringLiteral("http://a.b/c") << QStringLiteral("http://a.b/c");
        QTest::newRow("no address") << QStringLiteral("hello") << QString();
        // The cut text matches although the whole text does not.
        QTest::newRow("2000 characters, blank after the cut")
            << padded(1500, 'x') + QString(500, ' ') << padded(kClipboardAddressChars, 'x');
        // The whole text would match, the cut one ends with a dot.
        QTest::newRow("2000 characters, dot at the cut") << padded(kClipboardAddressChars - 1, 'x')
                + QString(1, '.') + QString(2000 - kClipboardAddressChars, 'y')
                                                         << QString();
        // A text exactly kClipboardAddressChars long is kept whole.
        QTest::newRow("exactly the limit")
            << padded(kClipboardAddressChars, 'z') << padded(kClipboardAddressChars, 'z');
    }

    void clipboardTextIsCut()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, address);
        // An empty QString is expected when no address is found.
        QCOMPARE(WebAddressFromClipboard(clipboard), address);
    }
};

QTEST_GUILESS_MAIN(TestAddressMatch)
#include "tst_addressmatch.moc"
