#include "HttpGet.h"

#include "CurlLibrary.h"
#include "MakerSite.h"

#include <cstring>
#include <string>

namespace kelvo::ui
{
namespace
{

struct Body
{
    size_t maxBytes = 0;
    std::string bytes;
    bool overflow = false;
};

size_t keepBody (char* data, size_t size, size_t count, void* userData)
{
    auto& body = *static_cast<Body*> (userData);
    const size_t n = size * count;
    if (n > body.maxBytes - body.bytes.size())
    {
        body.overflow = true;
        return 0;   // curl ends the transfer with a write error
    }
    body.bytes.append (data, n);
    return n;
}

bool configure (const curl::Functions& f, CURL* easy, const juce::String& url,
                const HttpGet::Limits& limits, Body& body)
{
    const long lowSpeedSeconds = std::max (1L, (static_cast<long> (limits.connectTimeoutMs) + 999L) / 1000L);
    const juce::String agent = juce::String ("QuorvexKelvo/") + kRunningVersion;

    const bool set =
           f.easySetopt (easy, CURLOPT_URL, url.toRawUTF8()) == CURLE_OK
        // Only the web: neither the address nor a redirect may reach a file or another scheme.
        && f.easySetopt (easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
        && f.easySetopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK
        && f.easySetopt (easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
        && f.easySetopt (easy, CURLOPT_MAXREDIRS, 5L) == CURLE_OK
        // Inside a host: no signals for time-outs, no change to its signal handling.
        && f.easySetopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && f.easySetopt (easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (limits.connectTimeoutMs)) == CURLE_OK
        && f.easySetopt (easy, CURLOPT_LOW_SPEED_LIMIT, 100L) == CURLE_OK
        && f.easySetopt (easy, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds) == CURLE_OK
        // A declared length over the cap is refused before the body comes; keepBody
        // refuses an undeclared one as it grows. No compressed encodings are asked for.
        && f.easySetopt (easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t> (limits.maxBytes)) == CURLE_OK
        && f.easySetopt (easy, CURLOPT_WRITEFUNCTION, &keepBody) == CURLE_OK
        && f.easySetopt (easy, CURLOPT_WRITEDATA, &body) == CURLE_OK
        && f.easySetopt (easy, CURLOPT_USERAGENT, agent.toRawUTF8()) == CURLE_OK;

    // Cleaning up after a cancel must not wait for a name lookup still running (curl 7.87 on;
    // an older curl refuses the option and waits).
    f.easySetopt (easy, CURLOPT_QUICK_EXIT, 1L);
    return set;
}

} // namespace

juce::String utf8Text (const void* bytes, size_t size)
{
    auto* p = static_cast<const char*> (bytes);
    if (size >= 3 && std::memcmp (p, "\xEF\xBB\xBF", 3) == 0)
    {
        p += 3;
        size -= 3;
    }
    if (size == 0 || size > static_cast<size_t> (std::numeric_limits<int>::max())
        || std::memchr (p, 0, size) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (p, static_cast<int> (size)))
        return {};
    return juce::String::fromUTF8 (p, static_cast<int> (size));
}

juce::String HttpGet::get (const juce::String& url, Limits limits)
{
    const curl::Functions* f = curl::functions();
    if (f == nullptr || isCancelled())
        return {};

    Body body;
    body.maxBytes = limits.maxBytes;
    CURL* easy = f->easyInit();
    CURLM* multi = f->multiInit();
    bool added = false;
    CURLcode result = CURLE_FAILED_INIT;

    if (easy != nullptr && multi != nullptr && configure (*f, easy, url, limits, body)
        && f->multiAddHandle (multi, easy) == CURLM_OK)
    {
        added = true;
        bool published = false;
        {
            const std::lock_guard<std::mutex> lock (streamLock);
            if (! cancelled)
            {
                stream = multi;
                published = true;
            }
        }

        if (published)
        {
            result = CURLE_ABORTED_BY_CALLBACK;
            for (;;)
            {
                int running = 0;
                if (f->multiPerform (multi, &running) != CURLM_OK || isCancelled())
                    break;
                if (running == 0)
                {
                    int queued = 0;
                    while (CURLMsg* message = f->multiInfoRead (multi, &queued))
                        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                            result = message->data.result;
                    break;
                }
                // Returns when the socket is ready, when curl's own timers are due (the
                // time-outs above), or at once when cancel() wakes it.
                if (f->multiPoll (multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
                    break;
            }

            const std::lock_guard<std::mutex> lock (streamLock);
            stream = nullptr;
        }
    }

    long status = 0;
    if (result == CURLE_OK)
        f->easyGetinfo (easy, CURLINFO_RESPONSE_CODE, &status);

    if (added)
        f->multiRemoveHandle (multi, easy);
    if (easy != nullptr)
        f->easyCleanup (easy);
    if (multi != nullptr)
        f->multiCleanup (multi);

    if (result != CURLE_OK || status != 200 || body.overflow || isCancelled())
        return {};
    return utf8Text (body.bytes.data(), body.bytes.size());
}

void HttpGet::cancel()
{
    const std::lock_guard<std::mutex> lock (streamLock);
    cancelled = true;
    // Safe from any thread while the handle lives; get() unpublishes it under this lock
    // before cleaning it up.
    if (stream != nullptr)
        if (const curl::Functions* f = curl::functions())
            f->multiWakeup (static_cast<CURLM*> (stream));
}

bool HttpGet::isCancelled() const
{
    const std::lock_guard<std::mutex> lock (streamLock);
    return cancelled;
}

} // namespace kelvo::ui
