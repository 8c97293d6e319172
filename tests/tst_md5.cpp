/*
 * Checks the MD5 digest code in CMd5 against known digest texts, both through the one-call
 * Md5OfString and through the Init, Update and Final sequence. Messages split into chunks of
 * various sizes must give the same digest as one whole update, which tests how partial 64-byte
 * blocks are buffered across calls. Lengths around 55 and 56 bytes modulo 64 test whether the
 * padding and length field fit into one final block or need two. Other tests check that Final
 * leaves the object ready for a fresh message and that Md5DigestToHex writes lowercase hex.
 */
#include "core/store/Md5core.h"

#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string digestOfChunks(const std::string& message, size_t chunk)
{
    // Init must come first; Final fills m_digest, which is read only after it.
    CMd5 md5;
    md5.Init();
    // Slices of `chunk` bytes with a shorter last slice: 65 bytes in chunks of 64 go in as 64 then
    // 1. An empty message makes no Update call at all.
    for (size_t pos = 0; pos < message.size(); pos += chunk) {
        const size_t length = std::min(chunk, message.size() - pos);
        md5.Update(reinterpret_cast<const unsigned char*>(message.data() + pos),
                   static_cast<uint32_t>(length));
    }
    md5.Final();
    return Md5DigestToHex(md5.m_digest);
}

// Bytes that differ from block to block, so a misplaced block changes the digest.
std::string patterned(size_t length)
{
    // Byte i is (i*7 + i/64) & 0xff. For example, i = 64 gives 448 + 1 = 449, which is 193 after
    // the mask, while byte 0 is 0. The i/64 term makes equal offsets in different blocks differ.
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>((i * 7 + i / 64) & 0xff);
    return text;
}

} // namespace

class TestMd5 : public QObject
{
    Q_OBJECT

private slots:
    void knownDigests_data()
    {
        // Both columns are byte arrays so that bytes above 0x7f pass through without any text
        // encoding.
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("digest");
        // The test suite of RFC 1321.
        QTest::newRow("empty") << QByteArray("") << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
        QTest::newRow("a") << QByteArray("a") << QByteArray("0cc175b9c0f1b6a831c399e269772661");
        QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
        QTest::newRow("message digest")
            << QByteArray("message digest") << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
        QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                                  << QByteArray("c3fcd3d76192e4007dfb496cca67e13b");
        QTest::newRow("alphanumeric")
            << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
            << QByteArray("d174ab98d277d9f5a5611c2c9f419d9f");
        QTest::newRow("eight times 1234567890")
            << QByteArray("12345678901234567890123456789012345678901234567890123456789012345678901234567890")
            << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
        // Bytes above 0x7f must be taken unsigned.
        QTest::newRow("byte 0x80") << QByteArray("\x80") << QByteArray("8d39dd7eef115ea6975446ef4082951f");
        QTest::newRow("byte 0xff") << QByteArray("\xff") << QByteArray("00594fd4f42ba43fc1ca0427a0576295");
        QTest::newRow("e acute in UTF-8")
            << QByteArray("\xc3\xa9") << QByteArray("66ddcd97cfdeabb2f6fb8a999b4bc76f");
    }

    void knownDigests()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, digest);
        // Md5OfString returns the hex text, so the digest comparison is a plain text comparison.
        QCOMPARE(QByteArray::fromStdString(Md5OfString(message.toStdString())), digest);
    }

    void splitUpdatesEqualOneUpdate_data()
    {
        QTest::addColumn<int>("chunk");
        // Chunk sizes of 63, 64 and 65 sit around the 64-byte block, so updates end just before,
        // on and just after a block edge. Sizes 1 and 1000 cover the extremes.
        for (int chunk : {1, 63, 64, 65, 1000})
            QTest::addRow("chunks of %d", chunk) << chunk;
    }

    void splitUpdatesEqualOneUpdate()
    {
        QFETCH(int, chunk);
        // Lengths include 0 and one byte either side of 64 and 128, so the buffered tail is empty,
        // partly full and exactly full. 3001 leaves a remainder of 57.
        for (size_t length : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u, 3001u}) {
            const std::string message = patterned(length);
            QCOMPARE(digestOfChunks(message, static_cast<size_t>(chunk)), Md5OfString(message));
        }
    }

    void paddingAroundTheLengthField_data()
    {
        // Lengths whose remainder modulo 64 decides between one and two final
        // blocks; digests from an independent MD5 of the same bytes.
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("55 bytes: one final block") << 55 << QByteArray("ef1772b6dff9a122358552954ad0df65");
        QTest::newRow("56 bytes: two final blocks") << 56 << QByteArray("3b0c8ac703f828b04c6c197006d17218");
        QTest::newRow("63 bytes") << 63 << QByteArray("b06521f39153d618550606be297466d5");
        QTest::newRow("64+55 bytes") << 119 << QByteArray("8a7bd0732ed6a28ce75f6dabc90e1613");
        QTest::newRow("64+56 bytes") << 120 << QByteArray("5f61c0ccad4cac44c75ff505e1f1e537");
        QTest::newRow("64+63 bytes") << 127 << QByteArray("020406e1d05cdc2aa287641f7ae2cc39");
    }

    void paddingAroundTheLengthField()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, digest);
        // With 55 bytes, the padding byte and the 8-byte length make exactly 64, so one final
        // block is enough. With 56 bytes they need 65, so a second block follows.
        const std::string message(static_cast<size_t>(length), 'a');
        QCOMPARE(QByteArray::fromStdString(Md5OfString(message)), digest);
    }

    // Final keeps the digest and leaves nothing of the message behind: the
    // next bytes are digested on their own, without another Init.
    void finalKeepsDigestAndStartsAfresh()
    {
        CMd5 md5;
        md5.Init();
        const std::string message = patterned(100);
        md5.Update(reinterpret_cast<const unsigned char*>(message.data()),
                   static_cast<uint32_t>(message.size()));
        md5.Final();
        QCOMPARE(Md5DigestToHex(md5.m_digest), Md5OfString(message));

        // No Init is called here, so the result only equals the digest of "abc" if Final reset the
        // state.
        md5.Update(reinterpret_cast<const unsigned char*>("abc"), 3);
        md5.Final();
        QCOMPARE(Md5DigestToHex(md5.m_digest), std::string("900150983cd24fb0d6963f7d28e17f72"));
    }

    void digestTextIsLowercaseHex()
    {
        // Bytes at the nibble edges (0x00, 0x0f, 0x10, 0xf0, 0xff) show that each byte becomes
        // exactly two characters, with a leading zero kept and bytes kept in order.
        const unsigned char digest[16] = {0x00, 0x01, 0x0a, 0x0f, 0x10, 0x7f, 0x80, 0xab,
                                          0xcd, 0xef, 0xf0, 0xfe, 0xff, 0x09, 0x90, 0x5a};
        QCOMPARE(Md5DigestToHex(digest), std::string("00010a0f107f80abcdeff0feff09905a"));
    }
};

// Only core code is tested, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestMd5)
#include "tst_md5.moc"
