#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace host {

struct PowerCommandData;

// A compact JSON writer: no white space, members in the order written, every
// character JSON requires escaped (and the solidus as "\/"), UTF-8 output.
class JsonWriter
{
public:
    void beginObject();
    void endObject();
    void member(QStringView key, QStringView value);
    void member(QStringView key, int value);

    QByteArray takeBytes();

private:
    void key(QStringView key);
    void string(QStringView text);

    QString _text;
    bool _needsComma = false;
};

// The host's one JSON encoder. It keeps no state, so it is shared freely by every thread.
class JsonHelper
{
public:
    JsonHelper() = delete;

    static QByteArray encode(const PowerCommandData &data);
};

} // namespace host
