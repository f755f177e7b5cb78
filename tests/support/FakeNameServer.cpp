/*
 * Serves DNS over UDP from a table filled by addAddress, answering A and AAAA questions.
 * readQueries() takes each datagram, answer() parses its one question and builds the reply, and a
 * single-shot timer sends it to the sender after the name's delay. _queries counts questions per
 * lowercased name on arrival; _answers counts replies only once sent. resolvConf() describes the
 * bound socket, so listen() must have succeeded first.
 */
#include "support/FakeNameServer.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QtEndian>

namespace testsupport {

namespace {
constexpr int headerSize = 12;
constexpr quint16 typeA = 1;
constexpr quint16 typeAaaa = 28;
constexpr quint16 classIn = 1;
constexpr quint16 responseFlag = 0x8000;
constexpr quint16 recursionDesired = 0x0100;
constexpr quint16 recursionAvailable = 0x0080;
constexpr quint16 nameError = 3;
// A compression pointer to offset 12, where the question's name starts in the reply as well.
constexpr quint16 pointerToQuestionName = 0xc000 | headerSize;

void appendBigEndian16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}
} // namespace

FakeNameServer::FakeNameServer(QObject *parent)
    : QObject(parent)
{
    connect(&_socket, &QUdpSocket::readyRead, this, &FakeNameServer::readQueries);
}

bool FakeNameServer::listen(const QHostAddress &address, quint16 port)
{
    return _socket.bind(address, port);
}

// Names are stored lowercased so lookups ignore case; every call overwrites the name's delay, so
// the last one sets it for all its addresses.
void FakeNameServer::addAddress(const QString &name, const QHostAddress &address, std::chrono::milliseconds delay)
{
    Entry &entry = _entries[name.toLower()];
    entry.addresses.append(address);
    entry.delay = delay;
}

// The resolver asks once and waits up to 5 seconds for the reply.
QByteArray FakeNameServer::resolvConf() const
{
    return QByteArrayLiteral("nameserver ") + _socket.localAddress().toString().toLatin1() +
           QByteArrayLiteral("\noptions timeout:5 attempts:1\n");
}

void FakeNameServer::readQueries()
{
    while (_socket.hasPendingDatagrams()) {
        const QNetworkDatagram query = _socket.receiveDatagram();
        std::chrono::milliseconds delay{0};
        QString name;
        const QByteArray reply = answer(query.data(), &delay, &name);
        // An empty reply marks a query that could not be parsed; it is dropped without an answer.
        if (reply.isEmpty())
            continue;
        const QHostAddress to = query.senderAddress();
        const quint16 port = quint16(query.senderPort());
        QTimer::singleShot(delay, this, [this, reply, to, port, name] {
            _socket.writeDatagram(reply, to, port);
            ++_answers[name];
        });
    }
}

QByteArray FakeNameServer::answer(const QByteArray &query, std::chrono::milliseconds *delay, QString *queried)
{
    // A query must hold the 12-byte header and exactly one question.
    if (query.size() < headerSize || qFromBigEndian<quint16>(query.constData() + 4) != 1)
        return {};
    // One question: labels up to the empty one, then type and class.
    QStringList labels;
    qsizetype at = headerSize;
    while (at < query.size() && query[at] != 0) {
        const int length = quint8(query[at]);
        // Lengths above 63 also reject compression pointers; the bound leaves room for at least
        // one byte after the label.
        if (length > 63 || at + 1 + length >= query.size())
            return {};
        labels << QString::fromLatin1(query.mid(at + 1, length));
        at += 1 + length;
    }
    // The terminating zero byte plus 2 bytes of type and 2 of class must be present.
    if (at + 5 > query.size())
        return {};
    const qsizetype questionEnd = at + 5;
    const quint16 type = qFromBigEndian<quint16>(query.constData() + at + 1);
    const QString name = labels.join(u'.').toLower();
    ++_queries[name];
    *queried = name;

    const auto entry = _entries.constFind(name);
    QList<QHostAddress> matching;
    // Names missing from the table get NXDOMAIN and no delay; a known name whose addresses don't
    // fit the asked type gets no error and zero answers.
    if (entry != _entries.cend()) {
        *delay = entry->delay;
        for (const QHostAddress &address : entry->addresses) {
            if ((type == typeA && address.protocol() == QAbstractSocket::IPv4Protocol) ||
                (type == typeAaaa && address.protocol() == QAbstractSocket::IPv6Protocol))
                matching << address;
        }
    }

    QByteArray reply = query.left(2);
    const quint16 flags = qFromBigEndian<quint16>(query.constData() + 2);
    // The recursion-desired bit is echoed back from the query.
    appendBigEndian16(reply, quint16(responseFlag | (flags & recursionDesired) | recursionAvailable |
                                     (entry == _entries.cend() ? nameError : 0)));
    appendBigEndian16(reply, 1);
    appendBigEndian16(reply, quint16(matching.size()));
    appendBigEndian16(reply, 0);
    appendBigEndian16(reply, 0);
    // The question is copied exactly as received, so the pointer above finds the name.
    reply.append(query.mid(headerSize, questionEnd - headerSize));
    for (const QHostAddress &address : matching) {
        appendBigEndian16(reply, pointerToQuestionName);
        appendBigEndian16(reply, type);
        appendBigEndian16(reply, classIn);
        reply.append(4, '\0'); // TTL 0: nothing caches it
        if (type == typeA) {
            appendBigEndian16(reply, 4);
            char bytes[4];
            qToBigEndian(address.toIPv4Address(), bytes);
            reply.append(bytes, 4);
        } else {
            appendBigEndian16(reply, 16);
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            reply.append(reinterpret_cast<const char *>(bytes.c), 16);
        }
    }
    return reply;
}

} // namespace testsupport
