#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kelvo::test
{

/** A small HTTP/1.1 server on 127.0.0.1 (a port of its own), for downloads in tests. Each
    path gets a canned answer; a connection is served on a thread of its own and closed after
    one answer. Stopping (the destructor) wakes every connection that waits, stalls or
    delays, and joins them. */
class LoopbackHttpServer
{
public:
    struct Answer
    {
        Answer() = default;
        Answer (int s, std::string b) : status (s), body (std::move (b)) {}

        int status = 200;
        std::string body;
        std::string headers;     // extra header lines, each ending in "\r\n"
        int delayMs = 0;         // wait this long before answering
        bool stall = false;      // read the request and never answer
        bool chunked = false;    // no Content-Length: the body goes in chunks
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer (const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator= (const LoopbackHttpServer&) = delete;

    bool listening() const { return port > 0; }

    /** Answers GET `path` (the query ignored) with `answer` from now on; other paths get 404. */
    void serve (const std::string& path, Answer answer);

    /** "http://127.0.0.1:<port>" followed by `path`. */
    std::string url (const std::string& path) const;

    /** Requests seen for `path` so far, and the request lines of all of them. */
    int requests (const std::string& path) const;
    std::vector<std::string> requestLines() const;

    /** Waits until `path` has been requested at least `count` times; false after `timeoutMs`. */
    bool waitForRequests (const std::string& path, int count, int timeoutMs) const;

private:
    void acceptLoop();
    void answer (int connection);
    bool waitStop (int timeoutMs) const;   // true when stopping

    int listener = -1;
    int port = 0;
    int stopPipe[2] = { -1, -1 };
    std::thread acceptor;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::map<std::string, Answer> answers;
    std::map<std::string, int> counts;
    std::vector<std::string> lines;
    std::vector<std::thread> connections;
};

/** A loopback port that takes no connections: it listens with its queue already full, so a
    client's connection attempt waits for an answer that never comes (its packets are
    dropped) until the client gives up. */
class StalledPort
{
public:
    StalledPort();
    ~StalledPort();
    StalledPort (const StalledPort&) = delete;
    StalledPort& operator= (const StalledPort&) = delete;

    std::string url (const std::string& path) const;

    /** Connection attempts to this port that wait for an answer now, its own fillers' left
        out: this machine's sockets in the SYN-SENT state towards it, as /proc/net/tcp lists
        them. */
    int attemptsWaiting() const;

    /** Waits until at least `count` attempts wait (attemptsWaiting); false after `timeoutMs`. */
    bool waitForAttempts (int count, int timeoutMs) const;

private:
    int listener = -1;
    int port = 0;
    std::vector<int> fillers;
    std::vector<int> fillerPorts;  // the local port of each filler
};

/** A loopback port with nothing listening on it: connections are refused at once. */
int closedLoopbackPort();

} // namespace kelvo::test
