// MD5, which digests the book's password.
#pragma once

#include <QCryptographicHash>

#include <cstdint>
#include <string>

// One MD5 (RFC 1321) computation: Init, any number of Updates, then Final,
// which leaves the digest in m_digest and the computation empty again.
class CMd5
{
public:
    void Init();
    void Update(const unsigned char* input, uint32_t length);
    void Final();

    unsigned char m_digest[16] = {};

private:
    QCryptographicHash m_hash {QCryptographicHash::Md5};
};

// The 16 digest bytes as 32 lowercase hexadecimal characters.
std::string Md5DigestToHex(const unsigned char digest[16]);

// Digest text of the bytes of `text`.
std::string Md5OfString(const std::string& text);
