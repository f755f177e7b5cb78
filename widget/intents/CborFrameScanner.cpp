/*
 * Finds the end of one CBOR item incrementally by reading headers only. Each header's major type
 * and additional information decide how many argument bytes follow and whether a container opens.
 * _open is a stack of the items still due in each open container. itemEnded closes containers
 * upward as they finish, and _complete marks the top-level item as done. String payloads are
 * skipped by moving _offset past them, even beyond the bytes received, so a later call resumes
 * once they arrive. reset() must run between items.
 */
#include "widget/intents/CborFrameScanner.h"

#include <limits>

namespace widget::intents {

namespace {

enum Major : quint8 {
    unsignedInteger = 0,
    negativeInteger = 1,
    byteString = 2,
    textString = 3,
    array = 4,
    map = 5,
    tag = 6,
    simpleOrFloat = 7,
};

// The additional-information value that means indefinite length, or the break code under major
// type 7.
constexpr quint8 indefinite = 31;
constexpr qint64 openUntilBreak = -1;
// A saturating offset for string lengths that no input could reach.
constexpr qsizetype unreachable = std::numeric_limits<qsizetype>::max();

} // namespace

void CborFrameScanner::reset()
{
    _offset = 0;
    _open.clear();
    _complete = false;
}

// Counts one finished item against the innermost container and closes each container whose count
// reaches zero. Example: 0x81 0x82 0x01 0x02 builds the stack [1,2]. 0x01 leaves [1,1]. 0x02
// closes the inner array, whose closing then closes the outer one, and the stack is empty, so the
// item is complete. Indefinite containers (-1) are left alone until their break.
void CborFrameScanner::itemEnded()
{
    // A finished item may finish its container, and that one its own.
    while (!_open.isEmpty()) {
        qint64 &due = _open.last();
        if (due == openUntilBreak || --due > 0)
            return;
        _open.removeLast();
    }
    _complete = true;
}

CborFrameScanner::Result CborFrameScanner::scan(QByteArrayView bytes)
{
    while (true) {
        // _offset can run past the received bytes only by skipping a string payload, so more input
        // is needed before the next header.
        if (_offset > bytes.size())
            return Result::incomplete; // a string's bytes are still due
        if (_complete)
            return Result::complete;
        if (_offset == bytes.size())
            return Result::incomplete;

        const auto initial = quint8(bytes[_offset]);
        const quint8 major = initial >> 5;
        const quint8 info = initial & 0x1f;
        // Additional-information values 28 to 30 are reserved in CBOR.
        if (info >= 28 && info < indefinite)
            return Result::malformed;
        // Values 24, 25, 26 and 27 take 1, 2, 4 and 8 argument bytes.
        const qsizetype argumentSize = info < 24 ? 0 : info == indefinite ? 0 : qsizetype(1) << (info - 24);
        if (_offset + 1 + argumentSize > bytes.size())
            return Result::incomplete; // the header itself is cut
        // The argument is read big-endian. Example: 0x19 0x01 0x00 has info 25 and two bytes, so
        // the argument is 256.
        quint64 argument = info < 24 ? info : 0;
        for (qsizetype i = 1; i <= argumentSize; ++i)
            argument = (argument << 8) | quint8(bytes[_offset + i]);
        _offset += 1 + argumentSize;

        if (info == indefinite) {
            switch (major) {
            case byteString:
            case textString:
            case array:
            case map:
                // A string in chunks is read like an array of its chunks.
                _open.append(openUntilBreak);
                continue;
            // The break byte 0xff closes the innermost indefinite container, which then counts as
            // one finished item in its parent.
            case simpleOrFloat:
                if (_open.isEmpty() || _open.last() != openUntilBreak)
                    return Result::malformed; // a break with nothing to end
                _open.removeLast();
                itemEnded();
                continue;
            default:
                return Result::malformed;
            }
        }
        switch (major) {
        case unsignedInteger:
        case negativeInteger:
        // A simple value or float is one item; its 1 to 8 argument bytes are already skipped and
        // their value is ignored.
        case simpleOrFloat:
            itemEnded();
            break;
        case byteString:
        case textString:
            // Past what any input can hold: needed() tells the caller it is too long.
            _offset = argument > quint64(unreachable - _offset) ? unreachable : _offset + qsizetype(argument);
            itemEnded();
            break;
        case array:
        case map: {
            // A map counts its keys and values, so a map of 3 pairs leaves 6 items due.
            const quint64 items = major == map ? argument * 2 : argument;
            // Above half the qint64 range of pairs, the doubled count would not fit the stack's
            // signed slot.
            if (major == map && argument > quint64(std::numeric_limits<qint64>::max() / 2))
                return Result::malformed;
            if (items == 0)
                itemEnded();
            else
                _open.append(qint64(std::min<quint64>(items, quint64(std::numeric_limits<qint64>::max()))));
            break;
        }
        // A tag has only a header; the item that follows it ends the tag, so the tag is not
        // counted on its own.
        case tag:
            break; // the tagged item follows
        }
    }
}

} // namespace widget::intents
