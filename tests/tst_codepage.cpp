#include "core/platform/CodePage.h"

#include <QTest>

#include <string>

namespace {

QByteArray bytesOf(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view viewOf(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    // The system code page is the charset of the locale that the
    // environment names, read once: a UTF-8 locale, whatever the host has.
    void initTestCase() { qputenv("LC_ALL", "C.UTF-8"); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty, UTF-8") << "UTF-8" << QString() << QByteArray();
        QTest::newRow("empty, CP1252") << "CP1252" << QString() << QByteArray();
        QTest::newRow("UTF-8 keeps every character")
            << "UTF-8" << QString::fromUtf8("Gr\u00fc\u00dfe \u6f22\u5b57 \U0001F600")
            << QByteArray("Gr\xc3\xbc\xc3\x9f"
                          "e \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80");
        QTest::newRow("CP1252 Latin-1 range")
            << "CP1252" << QString::fromUtf8("caf\u00e9 \u00ff\u00a0") << QByteArray("caf\xe9 \xff\xa0");
        QTest::newRow("CP1252 0x80-0x9f block")
            << "CP1252" << QString::fromUtf8("\u20ac\u201a\u0192\u2122\u0178")
            << QByteArray("\x80\x82\x83\x99\x9f");
        QTest::newRow("CP1252 NUL inside")
            << "CP1252" << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
            << QByteArray("a\0b", 3);
    }

    void roundTrip()
    {
        QFETCH(QString, codePage);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::string narrow = CodePage::FromUnicode(text, codePage.toStdString());
        QCOMPARE(bytesOf(narrow), bytes);
        QCOMPARE(CodePage::ToUnicode(narrow, codePage.toStdString()), text);
    }

    void characterMissingFromCodePageBecomesQuestionMark_data()
    {
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CJK") << "CP1252" << QString::fromUtf8("a\u6f22b") << QByteArray("a?b");
        QTest::newRow("two in a row") << "CP1252" << QString::fromUtf8("\u6f22\u5b57") << QByteArray("??");
        QTest::newRow("surrogate pair is one character")
            << "CP1252" << QString::fromUtf8("x\U0001F600y") << QByteArray("x?y");
        QTest::newRow("surrogate pair at the end")
            << "CP1252" << QString::fromUtf8("x\U0001F600") << QByteArray("x?");
        QTest::newRow("lone high surrogate keeps the next character")
            << "CP1252" << (QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y")) << QByteArray("x?y");
        QTest::newRow("lone high surrogate at the end")
            << "CP1252" << (QStringLiteral("x") + QChar(0xD800)) << QByteArray("x?");
        QTest::newRow("lone low surrogate")
            << "CP1252" << (QChar(0xDC00) + QStringLiteral("y")) << QByteArray("?y");
        QTest::newRow("UTF-8 lone surrogate")
            << "UTF-8" << (QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y")) << QByteArray("x?y");
        QTest::newRow("many") << "CP1252" << QString(5000, QChar(0x6f22)) << QByteArray(5000, '?');
    }

    void characterMissingFromCodePageBecomesQuestionMark()
    {
        QFETCH(QString, codePage);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(bytesOf(CodePage::FromUnicode(text, codePage.toStdString())), bytes);
    }

    void undecodableBytesBecomeQuestionMark_data()
    {
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("CP1252 0x81") << "CP1252" << QByteArray("a\x81z") << QStringLiteral("a?z");
        QTest::newRow("CP1252 every undefined byte")
            << "CP1252" << QByteArray("\x81\x8d\x8f\x90\x9d") << QStringLiteral("?????");
        QTest::newRow("CP1252 undefined byte at the end")
            << "CP1252" << QByteArray("a\x81") << QStringLiteral("a?");
        QTest::newRow("UTF-8 stray continuation byte")
            << "UTF-8" << QByteArray("a\x80z") << QStringLiteral("a?z");
        QTest::newRow("UTF-8 sequence cut at the end")
            << "UTF-8" << QByteArray("a\xe6\xbc") << QStringLiteral("a??");
        QTest::newRow("UTF-8 keeps a real replacement character")
            << "UTF-8" << QByteArray("a\xef\xbf\xbd\x80") << QString::fromUtf8("a\ufffd?");
    }

    void undecodableBytesBecomeQuestionMark()
    {
        QFETCH(QString, codePage);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(CodePage::ToUnicode(viewOf(bytes), codePage.toStdString()), text);
    }

    void systemCodePageFollowsLocale()
    {
        // A UTF-8 locale (see initTestCase), where nothing is lost.
        QCOMPARE(QString::fromStdString(CodePage::System()), QStringLiteral("UTF-8"));
        const QString text = QString::fromUtf8("\u00e9\u6f22\U0001F600");
        QCOMPARE(FromAnsi(ToAnsi(text)), text);
    }
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
