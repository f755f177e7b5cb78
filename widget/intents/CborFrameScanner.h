#pragma once

#include <QByteArrayView>
#include <QList>

namespace widget::intents {

// Finds where one CBOR data item ends in input that arrives piece by piece. Each
// call goes on from where the last one stopped, so every byte is looked at once
// and a request's size is known before it is parsed: a string announced longer
// than the input allows is seen at its header, before its bytes arrive.
class CborFrameScanner
{
public:
    enum class Result {
        incomplete, // more bytes are needed
        complete,   // the item ends at needed()
        malformed,  // no CBOR item starts this way
    };

    // `bytes` starts at the item's first byte and holds everything received so far,
    // the bytes of earlier calls included.
    Result scan(QByteArrayView bytes);
    // The item's size as far as known: a lower bound while incomplete, its size when complete.
    qsizetype needed() const { return _offset; }
    // For the next item, which starts at offset 0 again.
    void reset();

private:
    void itemEnded();

    qsizetype _offset = 0; // the next header; past the bytes received while a string's bytes are due
    QList<qint64> _open;   // per open array or map: items still due, -1 until its break
    bool _complete = false;
};

} // namespace widget::intents
