// A web page's title, fetched with libcurl for the URL item dialog.
#include "gui/dialogs/url/PageTitle.h"

#include "core/platform/Trim.h"
#include "core/platform/Utf8Lines.h"

#include <stdexcept>

namespace {

void InitCurlOnce()
{
    // The static is initialised only once, so a failed global init is remembered and throws again
    // on every later construction, without a retry.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK)
        throw std::runtime_error(curl_easy_strerror(result));
}

// Only these schemes are fetched, also at the end of a redirect: a page must
// not be able to send the client to a local file or another protocol.
constexpr const char* kProtocols = "http,https,ftp";

} // namespace

HttpClient::HttpClient()
{
    InitCurlOnce();
    // curl_easy_init returns null on failure; every later call depends on the handle.
    m_hCurl = curl_easy_init();
    if (!m_hCurl)
        throw std::runtime_error("The HTTP client could not be created.");

    // The buffer is a member, so it lives as long as the handle that writes failure texts into it.
    curl_easy_setopt(m_hCurl, CURLOPT_ERRORBUFFER, m_szError);
    // Keeps libcurl from using signals, such as for timeouts, which matters when it runs off the
    // main thread.
    curl_easy_setopt(m_hCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_hCurl, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(m_hCurl, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(m_hCurl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_hCurl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(m_hCurl, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    curl_easy_setopt(m_hCurl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // This stops a transfer only when the size is announced; AppendBody enforces the same cap on
    // bodies sent without a length.
    curl_easy_setopt(m_hCurl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
    curl_easy_setopt(m_hCurl, CURLOPT_COOKIEFILE, ""); // cookie engine on, nothing loaded
    curl_easy_setopt(m_hCurl, CURLOPT_USERAGENT, "Quarvel");
    // AppendBody is static so it fits the C callback signature; WRITEDATA passes `this` back to it
    // as `client`.
    curl_easy_setopt(m_hCurl, CURLOPT_WRITEFUNCTION, &HttpClient::AppendBody);
    curl_easy_setopt(m_hCurl, CURLOPT_WRITEDATA, this);
}

HttpClient::~HttpClient()
{
    curl_easy_cleanup(m_hCurl);
}

QByteArray HttpClient::Get(const QString& address)
{
    // The handle and members are reused across calls, so each request starts from an empty body, a
    // cleared flag and a blank error text.
    m_body.clear();
    m_bBodyTooLarge = false;
    m_szError[0] = '\0';

    const QByteArray url = address.toUtf8();
    curl_easy_setopt(m_hCurl, CURLOPT_URL, url.constData());
    // Resets the method to GET on the reused handle.
    curl_easy_setopt(m_hCurl, CURLOPT_HTTPGET, 1L);
    const CURLcode result = curl_easy_perform(m_hCurl);

    QByteArray body;
    // The swap hands the body out and leaves the member empty.
    body.swap(m_body);
    // The size limit has two exits: AppendBody's flag, whose zero return ends as a write error,
    // and libcurl's own code. Both are checked first so the size message wins. With 4 MiB the
    // message reads "4 MiB".
    if (m_bBodyTooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw std::runtime_error("The answer from the address is larger than "
                                 + std::to_string(kMaxBodyBytes / (1024 * 1024)) + " MiB.");
    if (result != CURLE_OK)
        throw std::runtime_error(m_szError[0] ? m_szError : curl_easy_strerror(result));
    return body;
}

size_t HttpClient::AppendBody(char* data, size_t size, size_t count, void* client)
{
    auto* self = static_cast<HttpClient*>(client);
    const size_t bytes = size * count;
    // The body never exceeds the cap, so the subtraction cannot go negative. With 4,194,000 bytes
    // stored there are 304 left, so a 400-byte chunk stops the transfer.
    if (bytes > static_cast<size_t>(kMaxBodyBytes - self->m_body.size())) {
        self->m_bBodyTooLarge = true;
        // Returning less than size*count makes libcurl abort the transfer.
        return 0; // stops the transfer
    }
    self->m_body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

QStringList DecodeUtf8Lines(const QByteArray& bytes)
{
    // A decoding error from DecodeUtf8Text passes straight to the caller.
    const QString text = DecodeUtf8Text(bytes);
    QStringList lines;
    for (const QStringView line : SplitLines(text))
        lines << line.toString();
    return lines;
}

std::optional<QString> FindPageTitle(const QString& text)
{
    // Lower-cased one code unit at a time, so that positions in the copy are
    // positions in the text.
    QString lower = text;
    for (QChar& ch : lower) {
        // A surrogate half is left as it is, since it cannot be lower-cased alone.
        if (!ch.isSurrogate())
            ch = ch.toLower();
    }

    static const QString startTag = QStringLiteral("<title>");
    const qsizetype start = lower.indexOf(startTag);
    // The closing tag is searched from the start of the text, not after the opening one, so a
    // "</title>" before "<title>" gives a negative count.
    const qsizetype end = lower.indexOf(QStringLiteral("</title>"));
    if (start < 0 || end < 0)
        return std::nullopt;

    // For "<title>Ab</title>", start 0 and end 9 give 9 - 0 - 7 = 2, so the title is "Ab";
    // "<title></title>" gives 0, which is the empty result.
    const qsizetype count = end - start - startTag.size();
    if (count < 1)
        return QString();
    // The title is cut from the original text, so its letter case is kept.
    return TrimLowChars(text.mid(start + startTag.size(), count));
}
