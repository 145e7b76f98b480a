/*
 * Runs a small HTTP server on the loopback address for tests: one thread accepts connections and
 * starts one more thread per connection, which reads the request head, records its path and
 * request line under the mutex, and sends the canned answer for that path or a 404. A pipe is the
 * stop signal: the destructor writes one byte that is never read, so every poll that includes the
 * pipe's read end wakes from then on, and the acceptor and any stalled or delayed connection all
 * end before being joined. StalledPort makes a listener whose accept queue is taken up by its own
 * connections, which it never accepts, and counts other clients' waiting attempts from the
 * kernel's TCP table.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kelvo::test
{
namespace
{

// The zeroed port lets the kernel pick a free one, and getsockname reads it back; on any failure
// the socket is closed, -1 is returned and port is left as it was.
int bindLoopback (int backlog, int& port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t size = sizeof (address);
    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), size) != 0
        || ::listen (fd, backlog) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &size) != 0)
    {
        ::close (fd);
        return -1;
    }
    port = ntohs (address.sin_port);
    return fd;
}

// Loops because send may write only part of the data, and retries on EINTR; MSG_NOSIGNAL makes a
// peer that has closed cause an error result instead of SIGPIPE. Returns false on an error or a
// zero-byte send.
bool sendAll (int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size())
    {
        const ssize_t n = ::send (fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t> (n);
    }
    return true;
}

// Any status not listed gets the text "Status" after its code.
std::string reason (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default:  return "Status";
    }
}

} // namespace

// If the pipe or the listener cannot be made, port stays 0 and listening() reports false; the
// acceptor starts last, once both descriptors exist.
LoopbackHttpServer::LoopbackHttpServer()
{
    if (::pipe2 (stopPipe, O_CLOEXEC) != 0)
        return;
    listener = bindLoopback (64, port);
    if (listener < 0)
    {
        port = 0;
        return;
    }
    acceptor = std::thread ([this] { acceptLoop(); });
}

// The order matters: once the acceptor is joined, no new connection thread can be added. The list
// is swapped out under the lock and joined outside it, because each connection thread takes the
// same lock in answer().
LoopbackHttpServer::~LoopbackHttpServer()
{
    if (stopPipe[1] >= 0)
        (void) ::write (stopPipe[1], "x", 1);   // never read: every poll on it wakes from now on
    if (acceptor.joinable())
        acceptor.join();

    std::vector<std::thread> running;
    {
        const std::lock_guard<std::mutex> guard (lock);
        running.swap (connections);
    }
    for (auto& t : running)
        t.join();

    // Descriptors are closed only after every thread that polls them has been joined.
    for (int fd : { listener, stopPipe[0], stopPipe[1] })
        if (fd >= 0)
            ::close (fd);
}

void LoopbackHttpServer::serve (const std::string& path, Answer a)
{
    const std::lock_guard<std::mutex> guard (lock);
    answers[path] = std::move (a);
}

std::string LoopbackHttpServer::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + path;
}

int LoopbackHttpServer::requests (const std::string& path) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto it = counts.find (path);
    return it == counts.end() ? 0 : it->second;
}

std::vector<std::string> LoopbackHttpServer::requestLines() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return lines;
}

bool LoopbackHttpServer::waitForRequests (const std::string& path, int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (lock);
    // The predicate is checked under the lock, and answer() notifies after every change to the
    // counts, so no request is missed between checks.
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] {
        const auto it = counts.find (path);
        return it != counts.end() && it->second >= count;
    });
}

bool LoopbackHttpServer::waitStop (int timeoutMs) const
{
    // A timeout of -1 waits without limit; the byte is never read, so once it is written every
    // later call returns true at once.
    pollfd p { stopPipe[0], POLLIN, 0 };
    return ::poll (&p, 1, timeoutMs) > 0;
}

void LoopbackHttpServer::acceptLoop()
{
    for (;;)
    {
        pollfd p[2] = { { listener, POLLIN, 0 }, { stopPipe[0], POLLIN, 0 } };
        // No timeout: only a new connection, the stop byte or an error other than EINTR wakes the
        // loop.
        if (::poll (p, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Stop takes precedence even when a connection is waiting in the same poll.
        if (p[1].revents != 0)
            return;
        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const std::lock_guard<std::mutex> guard (lock);
        // Added under the lock because the destructor swaps this list out under it.
        connections.emplace_back ([this, connection] { answer (connection); ::close (connection); });
    }
}

void LoopbackHttpServer::answer (int connection)
{
    // The request head, up to the blank line.
    std::string request;
    char buffer[4096];
    // Reads until the blank line, or until 65,536 bytes have arrived; a 10 s wait with no data, a
    // stop, a close or an error ends the connection without any answer.
    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 65536)
    {
        pollfd p[2] = { { connection, POLLIN, 0 }, { stopPipe[0], POLLIN, 0 } };
        if (::poll (p, 2, 10000) <= 0 || p[1].revents != 0)
            return;
        const ssize_t n = ::recv (connection, buffer, sizeof (buffer), 0);
        if (n <= 0)
            return;
        request.append (buffer, static_cast<size_t> (n));
    }

    // The path is the second space-separated field with its query dropped: "GET /promo.json?x=1
    // HTTP/1.1" gives "/promo.json". A line with no space gives an empty path.
    const std::string line = request.substr (0, request.find ("\r\n"));
    std::string path;
    if (const size_t a = line.find (' '); a != std::string::npos)
        path = line.substr (a + 1, line.find (' ', a + 1) - a - 1);
    path = path.substr (0, path.find ('?'));

    // Paths with nothing served get 404 with an empty body; the answer is copied under the lock,
    // so serve() may replace it meanwhile.
    Answer a;
    a.status = 404;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (const auto it = answers.find (path); it != answers.end())
            a = it->second;
        // Counted even when the answer is 404 or will never be sent.
        ++counts[path];
        lines.push_back (line);
    }
    changed.notify_all();

    // A stalled answer ends only when the server stops; a stop during a delay drops the answer.
    if (a.stall)
    {
        waitStop (-1);
        return;
    }
    if (a.delayMs > 0 && waitStop (a.delayMs))
        return;

    // The extra headers come before the length or encoding line, so each must already end in
    // "\r\n".
    std::string head = "HTTP/1.1 " + std::to_string (a.status) + " " + reason (a.status) + "\r\n"
                     + "Content-Type: application/json\r\nConnection: close\r\n" + a.headers;
    if (! a.chunked)
    {
        sendAll (connection, head + "Content-Length: " + std::to_string (a.body.size()) + "\r\n\r\n" + a.body);
        return;
    }
    if (! sendAll (connection, head + "Transfer-Encoding: chunked\r\n\r\n"))
        return;
    // Pieces of 16384 bytes, each preceded by its size in hexadecimal: a full piece gives "4000",
    // a last piece of 100 bytes gives "64", and the zero-size chunk after the loop ends the body.
    for (size_t at = 0; at < a.body.size(); at += 16384)
    {
        const std::string piece = a.body.substr (at, 16384);
        char size[32];
        std::snprintf (size, sizeof (size), "%zx\r\n", piece.size());
        if (! sendAll (connection, size + piece + "\r\n"))
            return;
    }
    sendAll (connection, "0\r\n\r\n");
}

// Backlog 0, then four non-blocking connections that return at once and are never accepted; their
// local ports are kept so attemptsWaiting can leave them out.
StalledPort::StalledPort()
{
    listener = bindLoopback (0, port);
    if (listener < 0)
        return;
    // Fill the accept queue (never accepted): later connection attempts get no answer.
    for (int i = 0; i < 4; ++i)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons (static_cast<uint16_t> (port));
        (void) ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        fillers.push_back (fd);
        sockaddr_in local {};
        socklen_t size = sizeof (local);
        if (::getsockname (fd, reinterpret_cast<sockaddr*> (&local), &size) == 0)
            fillerPorts.push_back (ntohs (local.sin_port));
    }
}

StalledPort::~StalledPort()
{
    for (int fd : fillers)
        ::close (fd);
    if (listener >= 0)
        ::close (listener);
}

std::string StalledPort::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + path;
}

// The first line is the heading and is skipped. Only rows in state 02 are counted whose remote
// port is this listener's and whose local port is not a filler's; the ports are read as
// hexadecimal, so "0100007F:1F90" gives 8080.
int StalledPort::attemptsWaiting() const
{
    // Each line after the heading: "sl: local-address:port remote-address:port state ...",
    // the ports and the state in hexadecimal; 02 is SYN-SENT.
    std::ifstream table ("/proc/net/tcp");
    std::string line;
    std::getline (table, line);
    int waiting = 0;
    while (std::getline (table, line))
    {
        std::istringstream fields (line);
        std::string slot, local, remote, state;
        if (! (fields >> slot >> local >> remote >> state) || state != "02")
            continue;
        const auto portOf = [] (const std::string& address)
        {
            const auto colon = address.find (':');
            return colon == std::string::npos ? -1 : (int) std::strtol (address.c_str() + colon + 1, nullptr, 16);
        };
        if (portOf (remote) == port && std::find (fillerPorts.begin(), fillerPorts.end(), portOf (local)) == fillerPorts.end())
            ++waiting;
    }
    return waiting;
}

// Checks every 5 ms; returns false only once the deadline has passed with fewer than count
// attempts waiting.
bool StalledPort::waitForAttempts (int count, int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (attemptsWaiting() < count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

// The port was bound and then released, so nothing listens on it; 0 is returned when binding
// fails.
int closedLoopbackPort()
{
    int port = 0;
    const int fd = bindLoopback (1, port);
    if (fd >= 0)
        ::close (fd);
    return port;
}

} // namespace kelvo::test
