#include "platform/plugins/deep_links/DeepLinkProtocol.h"

#include <QStringDecoder>
#include <QtEndian>

namespace platform::plugins::DeepLinkProtocol {

std::optional<QByteArray> encode(const QString &link)
{
    const QByteArray text = link.toUtf8();
    if (text.isEmpty() || text.size() > maxLinkBytes)
        return std::nullopt;
    QByteArray frame(headerBytes, Qt::Uninitialized);
    qToBigEndian(quint32(text.size()), frame.data());
    return frame + text;
}

Parsed parse(QByteArrayView received)
{
    if (received.size() < headerBytes)
        return NeedMore{};
    const quint32 length = qFromBigEndian<quint32>(received.data());
    if (length == 0)
        return Invalid{QStringLiteral("empty link")};
    if (length > quint32(maxLinkBytes))
        return Invalid{QStringLiteral("link of %1 bytes is too long").arg(length)};
    const qsizetype total = headerBytes + qsizetype(length);
    if (received.size() < total)
        return NeedMore{};
    if (received.size() > total)
        return Invalid{QStringLiteral("bytes after the link")};

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString link = decoder.decode(received.sliced(headerBytes));
    if (decoder.hasError())
        return Invalid{QStringLiteral("link is not UTF-8")};
    return link;
}

} // namespace platform::plugins::DeepLinkProtocol
