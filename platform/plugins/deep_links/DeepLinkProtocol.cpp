/*
 * Validates links and converts them to and from frames. encode() prefixes the UTF-8 bytes with
 * their length. decode() turns a payload back into a link, a show-window request or a reason to
 * refuse it. Both apply refusalOf().
 */
#include "platform/plugins/deep_links/DeepLinkProtocol.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace platform::plugins::DeepLinkProtocol {

std::optional<QString> refusalOf(const QString &link)
{
    if (link.isEmpty())
        return QStringLiteral("empty link");
    // The limit counts UTF-8 bytes, not characters: 2000 two-byte characters make 4000 bytes and
    // pass, while 2049 make 4098 and fail.
    const qsizetype bytes = link.toUtf8().size();
    if (bytes > maxLinkBytes)
        return QStringLiteral("link of %1 bytes is too long").arg(bytes);
    if (!link.startsWith(QLatin1String("pelzu:"), Qt::CaseInsensitive))
        return QStringLiteral("not a pelzu: link");
    if (std::any_of(link.cbegin(), link.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("link holds a control character");
    return std::nullopt;
}

std::optional<QByteArray> encode(const QString &link)
{
    if (refusalOf(link))
        return std::nullopt;
    const QByteArray text = link.toUtf8();
    QByteArray frame(headerBytes, Qt::Uninitialized);
    // Writes the text length into the four header bytes, most significant first: 20 bytes of text
    // give 00 00 00 14.
    qToBigEndian(quint32(text.size()), frame.data());
    return frame + text;
}

QByteArray encodeShowWindow()
{
    return QByteArray(headerBytes, '\0');
}

Decoded decode(QByteArrayView payload)
{
    if (payload.isEmpty())
        return ShowWindow{};
    // A leading U+FEFF stays part of the text, so it cannot hide in front of an empty link.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString link = decoder.decode(payload);
    if (decoder.hasError())
        return Invalid{QStringLiteral("link is not UTF-8")};
    if (auto refusal = refusalOf(link))
        return Invalid{std::move(*refusal)};
    return link;
}

} // namespace platform::plugins::DeepLinkProtocol
