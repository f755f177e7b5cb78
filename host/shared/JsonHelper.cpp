#include "host/shared/JsonHelper.h"

#include "host/shared/PowerCommandData.h"

namespace host {

void JsonWriter::beginObject()
{
    _text.append(u'{');
    _needsComma = false;
}

void JsonWriter::endObject()
{
    _text.append(u'}');
}

void JsonWriter::member(QStringView key, QStringView value)
{
    this->key(key);
    string(value);
}

void JsonWriter::member(QStringView key, int value)
{
    this->key(key);
    _text.append(QString::number(value));
}

QByteArray JsonWriter::takeBytes()
{
    // toUtf8() turns an unpaired surrogate into U+FFFD, so the output is always valid UTF-8.
    const QByteArray bytes = _text.toUtf8();
    _text.clear();
    _needsComma = false;
    return bytes;
}

void JsonWriter::key(QStringView key)
{
    if (_needsComma)
        _text.append(u',');
    string(key);
    _text.append(u':');
    _needsComma = true;
}

void JsonWriter::string(QStringView text)
{
    // Escaping every quote, backslash and control character keeps outside text
    // (a stored MAC text) from closing the string and adding members of its own.
    _text.append(u'"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            _text.append(u"\\\"");
            break;
        case u'\\':
            _text.append(u"\\\\");
            break;
        case u'/':
            _text.append(u"\\/");
            break;
        case u'\b':
            _text.append(u"\\b");
            break;
        case u'\f':
            _text.append(u"\\f");
            break;
        case u'\n':
            _text.append(u"\\n");
            break;
        case u'\r':
            _text.append(u"\\r");
            break;
        case u'\t':
            _text.append(u"\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                _text.append(QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')));
            else
                _text.append(c);
        }
    }
    _text.append(u'"');
}

QByteArray JsonHelper::encode(const PowerCommandData &data)
{
    JsonWriter writer;
    data.encode(writer);
    return writer.takeBytes();
}

} // namespace host
