#include "platform/channels/CompanionAgent.h"

#include <QString>

namespace platform::channels {

namespace {

// Escaping every quote, backslash and control character keeps outside text (a stored
// MAC text) from closing the string and adding members of its own.
void appendJsonString(QString &out, QStringView text)
{
    out.append(u'"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out.append(u"\\\"");
            break;
        case u'\\':
            out.append(u"\\\\");
            break;
        case u'/':
            out.append(u"\\/");
            break;
        case u'\b':
            out.append(u"\\b");
            break;
        case u'\f':
            out.append(u"\\f");
            break;
        case u'\n':
            out.append(u"\\n");
            break;
        case u'\r':
            out.append(u"\\r");
            break;
        case u'\t':
            out.append(u"\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out.append(QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(u'"');
}

} // namespace

QByteArray CompanionAgent::powerCommandDatagram(QStringView macAddress, int command)
{
    QString text = QStringLiteral("{\"MacAddress\":");
    appendJsonString(text, macAddress);
    text.append(QStringLiteral(",\"Command\":"));
    text.append(QString::number(command));
    text.append(u'}');
    // toUtf8() turns an unpaired surrogate into U+FFFD, so the datagram is always valid UTF-8.
    return text.toUtf8();
}

} // namespace platform::channels
