#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <mutex>

namespace kelvo::ui
{

/** How long a download may wait for the connection, and, once connected, for data: a
    transfer that moves less than 100 bytes a second for this long (rounded up to whole
    seconds) is given up. */
inline constexpr int kConnectTimeoutMs = 6000;

/** Largest document downloaded. The version document and the promo feed are a few hundred
    bytes; anything far bigger is not one of them, and is refused before it is parsed. */
inline constexpr size_t kMaxOnlineDocumentBytes = 64u * 1024u;

/** A GET of one small document over HTTP or HTTPS, run on the calling thread and ended at
    once by cancel() from any other thread.

    The transfer is published before it connects, so that cancelling never waits for a
    connection, a name lookup or an answer that does not come: cancel() wakes the waiting
    transfer, which then returns within milliseconds. Every network call stays on the thread
    that runs get(); cancel() only sets a flag and wakes it. */
class HttpGet
{
public:
    struct Limits
    {
        int connectTimeoutMs = kConnectTimeoutMs;
        size_t maxBytes = kMaxOnlineDocumentBytes;
    };

    HttpGet() = default;
    ~HttpGet() = default;
    HttpGet (const HttpGet&) = delete;
    HttpGet& operator= (const HttpGet&) = delete;

    /** The body of `url` as text. Empty unless the final answer (after at most five
        redirects, each to http or https only) had status 200 and a body of at most maxBytes
        of UTF-8 without NUL bytes, and cancel() was not called. Empty as well when no libcurl
        is installed. Blocks the calling thread for the transfer. */
    juce::String get (const juce::String& url, Limits limits);
    juce::String get (const juce::String& url) { return get (url, Limits {}); }

    /** Ends the download in progress at once and makes every later get() return empty at
        once. Any thread; never blocks on the network. */
    void cancel();

    bool isCancelled() const;

private:
    mutable std::mutex streamLock;   // guards stream and cancelled
    void* stream = nullptr;          // the transfer in progress (a curl multi handle)
    bool cancelled = false;
};

/** `bytes` as text when they are valid UTF-8 without NUL bytes (a leading byte-order mark is
    dropped); empty otherwise. */
juce::String utf8Text (const void* bytes, size_t size);

} // namespace kelvo::ui
