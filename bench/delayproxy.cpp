/*
 * Simulates a counter far from the database server: a local TCP listener whose connections are
 * each forwarded to the server's Unix or TCP socket, with every chunk held for a fixed delay in
 * both directions. The constructor starts a thread of its own and creates the listener inside it,
 * waiting until the port is known; accept() then builds one pair of DelayedPipe objects per
 * connection, all owned by the client socket. The pipe from the client counts a round trip
 * whenever the client speaks after the server has, and records a readable summary of that chunk
 * through describeMessages. The counter and the summaries are read from other threads, the
 * summaries under a mutex.
 */
#include "delayproxy.h"

#include <QDeadlineTimer>
#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLocalSocket>
#include <QMutex>
#include <QQueue>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

// The connection string's key=value pairs, in order (values without blanks, as ours are).
QList<QPair<QString, QString>> conninfoPairs(const QString &conninfo)
{
    // Splits on blanks and then at the first '=' only, so in a=b=c the key is a and the value b=c;
    // a token without '=' gets an empty value.
    QList<QPair<QString, QString>> pairs;
    for (const QString &token : conninfo.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        pairs.append({token.section(QLatin1Char('='), 0, 0), token.section(QLatin1Char('='), 1)});
    return pairs;
}

QString conninfoValue(const QString &conninfo, const QString &key, const QString &fallback)
{
    // The first pair with a matching key wins; a key that is absent gives the fallback.
    for (const auto &[k, v] : conninfoPairs(conninfo))
        if (k == key)
            return v;
    return fallback;
}

// One direction of one connection: chunks wait their delay, then go out in order.
class DelayedPipe : public QObject
{
public:
    DelayedPipe(QObject *parent, QIODevice *from, QIODevice *to, int delayMs,
                std::function<void(const QByteArray &)> onChunk)
        : QObject(parent)
        , m_to(to)
        , m_delay(delayMs)
    {
        // Every chunk's due time is read from this one clock, so the queue stays in arrival order
        // with rising due times.
        m_clock.start();
        connect(from, &QIODevice::readyRead, this, [this, from, onChunk] {
            const QByteArray bytes = from->readAll();
            if (bytes.isEmpty())
                return;
            // The callback sees the chunk when it arrives, before its delay, which is when the
            // round trip is counted.
            onChunk(bytes);
            // With a 20 ms delay, chunks arriving at 0 and 5 ms are due at 20 and 25 ms, and each
            // gets its own timer.
            m_queue.enqueue({m_clock.elapsed() + m_delay, bytes});
            QTimer::singleShot(m_delay, Qt::PreciseTimer, this, [this] { flush(); });
        });
    }

private:
    void flush()
    {
        // Writes every chunk whose time has come, oldest first, so order is kept even when one
        // timer fires a little late.
        while (!m_queue.isEmpty() && m_queue.head().first <= m_clock.elapsed())
            m_to->write(m_queue.dequeue().second);
        // A chunk still waiting gets a new timer for the time it has left.
        if (!m_queue.isEmpty())
            QTimer::singleShot(int(m_queue.head().first - m_clock.elapsed()), Qt::PreciseTimer, this,
                               [this] { flush(); });
    }

    QIODevice *m_to;
    int m_delay;
    QElapsedTimer m_clock;
    QQueue<QPair<qint64, QByteArray>> m_queue;
};

} // namespace

// The client's messages in a chunk, as a person reads them: a statement's text (Parse, Query)
// or the message's type letter.
QString describeMessages(const QByteArray &bytes)
{
    QStringList parts;
    qsizetype at = 0;
    // Each message is one type byte and a four-byte big-endian length that counts itself but not
    // the type byte; fewer than five bytes left ends the walk.
    while (at + 5 <= bytes.size()) {
        const char type = bytes.at(at);
        const quint32 length = (quint32(quint8(bytes.at(at + 1))) << 24) | (quint32(quint8(bytes.at(at + 2))) << 16)
                               | (quint32(quint8(bytes.at(at + 3))) << 8) | quint32(quint8(bytes.at(at + 4)));
        // A length under 4 or a type that is not a letter stops the walk, and whatever was read so
        // far is returned.
        if (length < 4 || !QChar::isLetter(type))
            break; // the start-up packet or a message split across chunks
        const QByteArray body = bytes.mid(at + 5, qsizetype(length) - 4);
        if (type == 'P') {
            const qsizetype nameEnd = body.indexOf('\0');
            // A Parse body is the statement's name, a zero byte, then the text; the text after the
            // first zero byte is kept.
            parts << QStringLiteral("prepare ") + QString::fromUtf8(body.mid(nameEnd + 1).split('\0').value(0)).simplified();
        } else if (type == 'Q') {
            parts << QString::fromUtf8(body.split('\0').value(0)).simplified();
        } else {
            parts << QString(QLatin1Char(type));
        }
        // Moves past the type byte and the whole length; a message longer than the chunk takes at
        // beyond the end and ends the loop.
        at += 1 + qsizetype(length);
    }
    // A chunk with no message read at all is reported as the start-up.
    return parts.isEmpty() ? QStringLiteral("(start-up)") : parts.join(QLatin1Char(' '));
}

struct DelayProxy::Private
{
    QString conninfo;
    int delay = 0;
    QThread thread;
    // Parent of the listener, and through it of every connection, so deleting it in its own thread
    // removes them all.
    QObject *context = nullptr; // lives in the thread
    QTcpServer *server = nullptr;
    quint16 port = 0;
    // Atomic because the proxy thread increments it while the benchmark thread reads it.
    std::atomic<int> roundTrips{0};
    mutable QMutex turnsMutex;
    QStringList turns;
    // Per connection: who spoke last (true: the server); touched only in the proxy's thread.
    void accept();
};

void DelayProxy::Private::accept()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket *client = server->nextPendingConnection()) {
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Without a host the server's default socket directory is used, and without a port 5432.
        const QString host = conninfoValue(conninfo, QStringLiteral("host"), QStringLiteral("/var/run/postgresql"));
        const QString port = conninfoValue(conninfo, QStringLiteral("port"), QStringLiteral("5432"));
        QIODevice *upstream = nullptr;
        // A host starting with '/' is a socket directory, and the socket file in it is named after
        // the port.
        if (host.startsWith(QLatin1Char('/'))) {
            auto *s = new QLocalSocket(client);
            s->connectToServer(host + QStringLiteral("/.s.PGSQL.") + port);
            // Blocks the proxy thread for up to 5 s; a server that does not answer gets its client
            // closed.
            if (!s->waitForConnected(5000)) {
                client->close();
                client->deleteLater();
                continue;
            }
            QObject::connect(s, &QLocalSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            upstream = s;
        } else {
            auto *s = new QTcpSocket(client);
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            s->connectToHost(host, port.toUShort());
            if (!s->waitForConnected(5000)) {
                client->close();
                client->deleteLater();
                continue;
            }
            QObject::connect(s, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            upstream = s;
        }
        // Shared by both pipes of this connection; starting true makes the client's first chunk
        // count as a round trip.
        auto serverSpokeLast = std::make_shared<bool>(true);
        new DelayedPipe(client, client, upstream, delay, [this, serverSpokeLast](const QByteArray &bytes) {
            if (*serverSpokeLast) {
                ++roundTrips;
                const QMutexLocker lock(&turnsMutex);
                turns << describeMessages(bytes);
            }
            *serverSpokeLast = false;
        });
        new DelayedPipe(client, upstream, client, delay, [serverSpokeLast](const QByteArray &) { *serverSpokeLast = true; });
        // A client that leaves deletes itself, and with it the upstream socket and both pipes,
        // which are its children.
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

DelayProxy::DelayProxy(const QString &conninfo, int delayMs)
    : d(std::make_unique<Private>())
{
    d->conninfo = conninfo;
    d->delay = delayMs;
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    d->thread.start();
    // Blocking, so the listener exists and port is set before the constructor returns.
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            d->server = new QTcpServer(d->context);
            QObject::connect(d->server, &QTcpServer::newConnection, d->server, [this] { d->accept(); });
            // Port 0 lets the system choose a free port; a failed listen leaves port 0, which
            // isListening() reports.
            if (d->server->listen(QHostAddress::LocalHost, 0))
                d->port = d->server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

DelayProxy::~DelayProxy()
{
    // The context is deleted inside its own thread, where its objects live, before that thread is
    // stopped.
    QMetaObject::invokeMethod(d->context, [this] { delete d->context; }, Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

bool DelayProxy::isListening() const
{
    return d->port != 0;
}

QString DelayProxy::conninfo() const
{
    QStringList kept;
    for (const auto &[k, v] : conninfoPairs(d->conninfo))
        if (k != QLatin1String("host") && k != QLatin1String("port") && k != QLatin1String("hostaddr"))
            kept << k + QLatin1Char('=') + v;
    kept << QStringLiteral("host=127.0.0.1") << QStringLiteral("port=%1").arg(d->port);
    return kept.join(QLatin1Char(' '));
}

int DelayProxy::roundTrips() const
{
    return d->roundTrips.load();
}

QStringList DelayProxy::turns() const
{
    const QMutexLocker lock(&d->turnsMutex);
    // Returns a copy taken under the mutex, so the caller's list does not change while the proxy
    // records new trips.
    return d->turns;
}

void DelayProxy::resetRoundTrips()
{
    const QMutexLocker lock(&d->turnsMutex);
    d->roundTrips = 0;
    d->turns.clear();
}
