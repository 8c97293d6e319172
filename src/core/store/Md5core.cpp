// MD5 through Qt's implementation, and its digest text.
#include "core/store/Md5core.h"

#include <QByteArrayView>

#include <algorithm>

void CMd5::Init()
{
    // Drops any data added since the last Final, so a half-fed computation can start over.
    m_hash.reset();
}

void CMd5::Update(const unsigned char* input, uint32_t length)
{
    m_hash.addData(QByteArrayView(input, static_cast<qsizetype>(length)));
}

void CMd5::Final()
{
    const QByteArrayView digest = m_hash.resultView();
    // An MD5 result is 16 bytes, which fills m_digest exactly.
    std::copy(digest.begin(), digest.end(), m_digest);
    // The reset lets later Updates start a new digest without calling Init again.
    m_hash.reset();
}

std::string Md5DigestToHex(const unsigned char digest[16])
{
    constexpr char Digits[] = "0123456789abcdef";
    std::string text(32, '\0');
    for (int i = 0; i < 16; ++i) {
        // High half of each byte first: byte 0xA5 becomes "a5", at text positions 2i and 2i+1.
        text[2 * i] = Digits[digest[i] >> 4];
        text[2 * i + 1] = Digits[digest[i] & 0xf];
    }
    return text;
}

std::string Md5OfString(const std::string& text)
{
    CMd5 md5;
    md5.Init();
    md5.Update(reinterpret_cast<const unsigned char*>(text.data()), static_cast<uint32_t>(text.size()));
    md5.Final();
    return Md5DigestToHex(md5.m_digest);
}
