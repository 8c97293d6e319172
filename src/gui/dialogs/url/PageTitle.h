// A web page's title, fetched for the URL item dialog.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <curl/curl.h>
#include <optional>

// Fetching a web page and finding its title, for the URL item dialog.

// A synchronous HTTP, HTTPS and FTP client. One connection handle serves every
// request of the client's life and keeps the cookies that answers set.
// Redirects are followed; a transfer that takes too long or sends too much is
// stopped, so a slow or endless answer cannot hang or exhaust the program.
class HttpClient
{
public:
    static constexpr long kTotalTimeoutSeconds = 30;
    static constexpr long kConnectTimeoutSeconds = 10;
    static constexpr long kMaxRedirects = 10;
    static constexpr qsizetype kMaxBodyBytes = 4 * 1024 * 1024;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The body of the last answer, whatever its status. Throws
    // std::runtime_error with the reason when the transfer fails.
    QByteArray Get(const QString& address);

private:
    static size_t AppendBody(char* data, size_t size, size_t count, void* client);

    CURL* m_hCurl;
    QByteArray m_body;
    bool m_bBodyTooLarge = false;
    char m_szError[CURL_ERROR_SIZE] = {};
};

// Decodes strict UTF-8, skipping a byte-order mark at the start, and splits the
// text into lines at CR LF, LF or CR (a final line break ends the last line).
// Throws std::runtime_error when the bytes are not valid UTF-8.
QStringList DecodeUtf8Lines(const QByteArray& bytes);

// The text between the first "<title>" and the first "</title>", the tags found
// in any letter case, trimmed; empty when "</title>" does not come after
// "<title>"; nothing when either tag is missing.
std::optional<QString> FindPageTitle(const QString& text);
