#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// A counter far from the server, simulated: a TCP port on 127.0.0.1 that forwards every
// connection to the server's own socket (a Unix socket path or host:port) and holds each
// chunk for the given delay in either direction. It counts round trips: each time the client
// speaks again after the server has answered. Runs in a thread of its own, since the
// connections it carries block the thread that uses them.
class DelayProxy
{
public:
    // conninfo: the server's libpq connection string (host=/socket/dir or host=name, port=).
    DelayProxy(const QString &conninfo, int delayMs);
    ~DelayProxy();
    DelayProxy(const DelayProxy &) = delete;
    DelayProxy &operator=(const DelayProxy &) = delete;

    bool isListening() const;
    // The same connection string, through the proxy.
    QString conninfo() const;
    int roundTrips() const;
    // What the client sent first in each round trip since the reset: the statement's text of
    // a Parse or Query message, else the message types (B bind, E execute, S sync, ...).
    QStringList turns() const;
    void resetRoundTrips();

    struct Private;

private:
    std::unique_ptr<Private> d;
};
