/*
 * Tests the standard message and method codecs. Encoding and then decoding must give back an equal
 * value of the same type, and the encoder must write fixed bytes with map keys in ascending order.
 * The decoder must refuse truncated, malformed, oversized or too deeply nested input with a
 * specific DecodeError. Two tests run the decoder in a death-test child under an address-space
 * limit set by decodeWithin, so running out of memory shows up as an exit code and not as the test
 * process ending. The method codec tests cover method calls and success, error and not-implemented
 * envelopes.
 */
#include "platform/engine/StandardMessageCodec.h"
#include "platform/engine/StandardMethodCodec.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform::engine;

namespace {

// Turns a string of hex digits into the bytes they spell, so expected messages can be written out
// in full.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Builds depth lists, each holding the next: the loop wraps the first empty list depth - 1 times,
// so nested(1) is [] and nested(3) is [[[]]]; a depth below 2 gives one empty list.
EncodableValue nested(int depth)
{
    EncodableValue value = EncodableList{};
    for (int i = 1; i < depth; ++i)
        value = EncodableList{value};
    return value;
}

// A map mixing every kind of value, multi-byte text, a null inside a list, and keys that are
// integers, lists and maps, some with maps nested under them.
EncodableValue sample()
{
    return EncodableMap{
        {"name", "Grüße 你好 😀"},
        {"port", 9},
        {"latency", 12.5},
        {"awake", true},
        {"raw", QByteArray("\x00\xff\x10", 3)},
        {"devices", EncodableList{EncodableMap{{"id", 1}}, nullptr, -7}},
        {42, EncodableMap{{EncodableList{1, "x"}, EncodableMap{{2.5, false}}}}},
    };
}

// Writes size in the codec's variable-length form: seven bits per byte, lowest bits first, with
// 0x80 set on every byte but the last. For 200 it writes c8 01 (0x48 with the flag set, then 1),
// the same two bytes that follow tag 06 when 200 bytes are encoded below.
void appendSize(QByteArray &out, quint64 size)
{
    do {
        out.append(static_cast<char>((size & 0x7f) | (size > 0x7f ? 0x80 : 0)));
        size >>= 7;
    } while (size != 0);
}

// A message of `total` bytes: maps nested to the depth limit, each claiming as many entries as
// bytes remain, then one key of bytes that fills the rest. Every claim is plausible on its own.
QByteArray nestedClaims(qsizetype total)
{
    QByteArray bytes;
    // Each level is tag 08, a map, whose entry count is taken from the bytes written so far, so
    // every claim stays below the total size of the message.
    for (int depth = 0; depth < StandardMessageCodec::maxDepth; ++depth) {
        bytes.append('\x08');
        appendSize(bytes, quint64(total - bytes.size() - 4));
    }
    // The innermost map's first key is a byte string (tag 06) whose zeros fill the message to
    // exactly total bytes, so the counts the maps claim can never be met and decoding must end in
    // Truncated.
    bytes.append('\x06');
    appendSize(bytes, quint64(total - bytes.size() - 4));
    bytes.append(total - bytes.size(), '\0');
    return bytes;
}

// Address space this process has mapped, in bytes (VmSize).
rlim_t mappedBytes()
{
    // Reads the VmSize line, given in kilobytes, and returns it in bytes; 0 means the file or the
    // line could not be read.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    }
    return 0;
}

// Decodes `bytes` with at most `budget` more bytes of address space than the process holds
// now; exits 0 when decoding ended in an error without ending the process. Runs in a death-test child.
[[noreturn]] void decodeWithin(const QByteArray &bytes, rlim_t budget)
{
    const rlim_t mapped = mappedBytes();
    // The same value is the soft and the hard limit: the current mapping plus budget, so any
    // allocation beyond budget fails.
    const rlimit limit{mapped + budget, mapped + budget};
    // A failed measurement or setrlimit exits with 2, so the death test's expected status 0 cannot
    // pass by accident.
    if (mapped == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
        ::_exit(2);
    DecodeError error{};
    // Status 3 marks a message that decoded anyway; _exit ends the child without running the exit
    // handlers of the test process.
    const bool decoded = StandardMessageCodec::decode(bytes, &error).has_value();
    ::_exit(decoded ? 3 : 0);
}

} // namespace

TEST(StandardMessageCodec, RoundTripsEveryType)
{
    const std::vector<EncodableValue> values = {
        nullptr,
        true,
        false,
        0,
        -1,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max(),
        3.4,
        std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        "",
        "ping",
        "Grüße 你好 😀",
        QByteArray(),
        QByteArray("\x00\x01\xfe\xff", 4),
        EncodableList{},
        EncodableList{1, 2.0, "three", nullptr, EncodableList{true}},
        EncodableMap{},
        EncodableMap{{"ipAddress", "192.168.1.20"}, {"timeout", 60000}},
        // Keys of every type, maps nested under non-text keys.
        EncodableMap{{nullptr, 0},
                     {true, 1},
                     {7, EncodableMap{{8, EncodableMap{{"deep", 1.5}}}}},
                     {2.5, 3},
                     {QByteArray("k"), 4},
                     {EncodableList{1, "a"}, 5},
                     {EncodableMap{{1, 2}}, EncodableMap{{EncodableMap{}, "empty map key"}}}},
        sample(),
    };
    for (const auto &value : values) {
        DecodeError error{};
        const auto decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(value), &error);
        ASSERT_TRUE(decoded.has_value()) << value.toDebugString().toStdString() << ": "
                                         << toString(error).toStdString();
        // The NaN entry passes only if EncodableValue equality counts a NaN as equal to itself.
        EXPECT_EQ(*decoded, value);
        // type() is checked as well, so each value must come back as the same kind and not merely
        // compare equal.
        EXPECT_EQ(decoded->type(), value.type());
    }
}

TEST(StandardMessageCodec, KeepsNegativeZeroAndIntegerDoubleDistinction)
{
    // -0.0 compares equal to 0.0, so only signbit can show that the sign survived.
    const auto zero = StandardMessageCodec::decode(StandardMessageCodec::encode(-0.0));
    ASSERT_TRUE(zero && zero->isDouble());
    EXPECT_TRUE(std::signbit(zero->toDouble()));

    // Integer 1 and double 1.0 are different keys, so the map keeps both entries through a round
    // trip.
    const auto one =
        StandardMessageCodec::decode(StandardMessageCodec::encode(EncodableMap{{1, "int"}, {1.0, "double"}}));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->toMap().size(), 2);
    EXPECT_EQ(one->toMap().value(1), EncodableValue("int"));
    EXPECT_EQ(one->toMap().value(1.0), EncodableValue("double"));
}

TEST(StandardMessageCodec, WritesTheDocumentedBytes)
{
    EXPECT_EQ(StandardMessageCodec::encode(nullptr), hex("00"));
    EXPECT_EQ(StandardMessageCodec::encode(true), hex("01"));
    EXPECT_EQ(StandardMessageCodec::encode(false), hex("02"));
    // An integer is a tag and then eight bytes, least significant first, as the fe ff … ff of -2
    // shows; a double likewise takes eight bytes.
    EXPECT_EQ(StandardMessageCodec::encode(1), hex("030100000000000000"));
    EXPECT_EQ(StandardMessageCodec::encode(-2), hex("03feffffffffffffff"));
    EXPECT_EQ(StandardMessageCodec::encode(1.0), hex("04000000000000f03f"));
    // Text is tag 05, a size, then the UTF-8 bytes: "ü" is the two bytes c3 bc.
    EXPECT_EQ(StandardMessageCodec::encode("ü"), hex("0502c3bc"));
    // Only the first four bytes are checked: the tag, the two-byte size for 200 (c8 01), and the
    // first x.
    EXPECT_EQ(StandardMessageCodec::encode(QByteArray(200, 'x')).left(4), hex("06c80178"));
    // A list is tag 07, its count, then the bytes of each element.
    EXPECT_EQ(StandardMessageCodec::encode(EncodableList{nullptr, true}), hex("07020001"));
    // Keys in ascending order whatever the insertion order: equal maps, equal bytes.
    EncodableMap map;
    map.insert("b", 2);
    map.insert("a", 1);
    // Tag 08 and count 2, then "a" with its value before "b" with its value, although "b" was
    // inserted first.
    EXPECT_EQ(StandardMessageCodec::encode(map), hex("0802"
                                                     "050161"
                                                     "030100000000000000"
                                                     "050162"
                                                     "030200000000000000"));
}

TEST(StandardMessageCodec, RejectsMalformedInput)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        DecodeError expected;
    };
    // maxDepth + 1 lists, each claiming one element, around a final null: one level past the
    // limit.
    QByteArray tooDeep;
    for (int i = 0; i < StandardMessageCodec::maxDepth + 1; ++i)
        tooDeep.append(hex("0701"));
    tooDeep.append(hex("00"));

    // For example, "huge size" is nine ff bytes and a 01. The first nine bytes give 63 bits and
    // the tenth gives the top bit, so the size still fits 64 bits, is read, and exceeds the
    // message (Truncated). A 02 in that place needs a 65th bit (TooLarge). Ten bytes that all ask
    // to continue are TooLarge too, since no size may need an eleventh byte.
    const std::vector<Case> cases = {
        {"empty", {}, DecodeError::Truncated},
        {"unknown tag", hex("09"), DecodeError::UnknownType},
        {"unknown high tag", hex("ff"), DecodeError::UnknownType},
        {"short integer", hex("030102"), DecodeError::Truncated},
        {"short double", hex("04000000"), DecodeError::Truncated},
        {"text longer than message", hex("05056162"), DecodeError::Truncated},
        {"size missing", hex("05"), DecodeError::Truncated},
        {"size cut inside varint", hex("0680"), DecodeError::Truncated},
        {"huge size", hex("06ffffffffffffffffff01"), DecodeError::Truncated},
        {"size over 64 bits", hex("06ffffffffffffffffff02"), DecodeError::TooLarge},
        {"eleven-byte size", hex("0680808080808080808080"), DecodeError::TooLarge},
        {"huge list count", hex("07ffffffff0f"), DecodeError::Truncated},
        {"huge map count", hex("08ffffffffffffffff7f"), DecodeError::Truncated},
        {"list shorter than count", hex("07030000"), DecodeError::Truncated},
        {"map key without value", hex("080100"), DecodeError::Truncated},
        {"invalid UTF-8", hex("0502c328"), DecodeError::InvalidText},
        {"UTF-8 surrogate", hex("0503eda080"), DecodeError::InvalidText},
        {"duplicate key", hex("08020501610005016100"), DecodeError::DuplicateKey},
        {"trailing bytes", hex("0000"), DecodeError::TrailingBytes},
        {"nested too deeply", tooDeep, DecodeError::TooDeep},
    };
    for (const auto &c : cases) {
        DecodeError error{};
        EXPECT_FALSE(StandardMessageCodec::decode(c.bytes, &error).has_value()) << c.name;
        EXPECT_EQ(error, c.expected) << c.name << ": got " << toString(error).toStdString();
    }
}

TEST(StandardMessageCodec, RefusesOversizedMessagesBeforeReading)
{
    DecodeError error{};
    // A lone leading null would otherwise leave trailing bytes; getting TooLarge instead shows
    // that the size is checked before any byte is read.
    EXPECT_FALSE(StandardMessageCodec::decode(QByteArray(StandardMessageCodec::maxMessageSize + 1, '\0'), &error));
    EXPECT_EQ(error, DecodeError::TooLarge);
}

TEST(StandardMessageCodec, AcceptsNestingUpToTheLimit)
{
    // Exactly maxDepth levels decode, and one level more fails.
    const auto bytes = StandardMessageCodec::encode(nested(StandardMessageCodec::maxDepth));
    EXPECT_TRUE(StandardMessageCodec::decode(bytes).has_value());
    EXPECT_FALSE(
        StandardMessageCodec::decode(StandardMessageCodec::encode(nested(StandardMessageCodec::maxDepth + 1))));
}

TEST(StandardMessageCodec, NestedCountsReserveNoMoreThanTheBytesCanHold)
{
    // One frame's worth of bytes; reserving every claimed count in full takes gigabytes.
    const QByteArray bytes = nestedClaims(1024 * 1024);
    DecodeError error{};
    EXPECT_FALSE(StandardMessageCodec::decode(bytes, &error));
    EXPECT_EQ(error, DecodeError::Truncated);
    // The entries that do arrive need a few dozen megabytes at most.
    EXPECT_EXIT(decodeWithin(bytes, 512ull << 20), testing::ExitedWithCode(0), "");
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(StandardMessageCodec, MemoryRunningOutIsADecodeError)
{
    // A million nulls in a list take far more memory than their bytes; with too little left,
    // the allocation failure is a refused message, not an ended process. (The address
    // sanitizer ends the process on a failed allocation itself, so this runs without it.)
    QByteArray bytes("\x07");
    // A count of 2^20, written as a three-byte size, followed by 2^20 zero bytes, each a null: a
    // well-formed message.
    appendSize(bytes, 1 << 20);
    bytes.append(1 << 20, '\0');
    EXPECT_EXIT(decodeWithin(bytes, 8ull << 20), testing::ExitedWithCode(0), "");
}
#endif

TEST(StandardMessageCodec, KeepsALeadingByteOrderMarkInText)
{
    const QString withMark = QStringLiteral("\uFEFFa");
    const QString markOnly(QChar(0xFEFF));
    // Decoding keeps U+FEFF at the start of text instead of dropping it as a byte order mark.
    EXPECT_EQ(StandardMessageCodec::decode(hex("0503efbbbf")), EncodableValue(markOnly));
    EXPECT_EQ(StandardMessageCodec::decode(StandardMessageCodec::encode(withMark)), EncodableValue(withMark));
    // "a" and U+FEFF "a" are two keys, so the encoder's own bytes decode again.
    const EncodableValue map = EncodableMap{{"a", 1}, {withMark, 2}};
    EXPECT_EQ(StandardMessageCodec::decode(StandardMessageCodec::encode(map)), map);
}

TEST(StandardMessageCodec, SurvivesEveryTruncationAndRandomCorruption)
{
    const QByteArray bytes = StandardMessageCodec::encode(sample());
    // Every strict prefix of a valid message must fail, from zero bytes up to one byte short of
    // the end.
    for (qsizetype length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(StandardMessageCodec::decode(QByteArrayView(bytes).first(length))) << length;

    // Corrupted messages either decode to something or fail; the sanitizers catch any overrun.
    std::mt19937 random(20388);
    for (int round = 0; round < 5000; ++round) {
        QByteArray corrupted = bytes;
        // Each round overwrites one to four bytes at random positions with random values; a
        // position may be hit twice.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i)
            corrupted[static_cast<qsizetype>(random() % bytes.size())] = static_cast<char>(random());
        if (const auto decoded = StandardMessageCodec::decode(corrupted)) {
            // Whatever decodes must re-encode into bytes that decode to the same value again.
            EXPECT_EQ(StandardMessageCodec::decode(StandardMessageCodec::encode(*decoded)), decoded);
        }
    }
}

TEST(EncodableValue, AccessorsAndLookups)
{
    const EncodableValue value = EncodableMap{{"ipAddress", "10.0.0.1"}, {"timeout", 1000}, {3, "three"}};
    EXPECT_TRUE(value.isMap());
    // A single integer key makes hasOnlyTextKeys false, while an empty map counts as text-only.
    EXPECT_FALSE(value.toMap().hasOnlyTextKeys());
    EXPECT_TRUE(EncodableMap({{"a", 1}}).hasOnlyTextKeys());
    EXPECT_TRUE(EncodableMap().hasOnlyTextKeys());

    // value(u"…") looks up a text key and gives a null value when the key is absent, or when the
    // value is not a map at all.
    EXPECT_EQ(value.value(u"ipAddress").toString(), QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(value.contains(u"timeout"));
    EXPECT_FALSE(value.contains(u"port"));
    EXPECT_TRUE(value.value(u"port").isNull());
    EXPECT_EQ(value.toMap().value(3).toString(), QStringLiteral("three"));

    // Wrong types give the fallback, never a crash or a silent conversion.
    EXPECT_EQ(value.value(u"ipAddress").toInt(-1), -1);
    // An integer reads as a double and counts as a number, but a double is not read as an integer.
    EXPECT_EQ(value.value(u"timeout").toDouble(), 1000.0);
    EXPECT_TRUE(value.value(u"timeout").isNumber());
    EXPECT_EQ(EncodableValue(2.5).toInt(7), 7);
    EXPECT_TRUE(EncodableValue("x").toList().empty());
    EXPECT_TRUE(EncodableValue(1).toMap().isEmpty());
    EXPECT_TRUE(EncodableValue(1).value(u"x").isNull());
}

TEST(EncodableMap, KeepsOneEntryPerKeyInKeyOrder)
{
    // When the initializer repeats a key, the last value stays, so "b" ends up as 3.
    EncodableMap map{{"b", 1}, {"a", 2}, {"b", 3}};
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.value(u"b"), EncodableValue(3));
    map.insert("a", 4);
    EXPECT_EQ(map.value(u"a"), EncodableValue(4));
    // Iteration follows key order, so "a" comes first although it was given second.
    EXPECT_EQ(map.begin()->first, EncodableValue("a"));
    // remove reports whether the key was there.
    EXPECT_TRUE(map.remove("a"));
    EXPECT_FALSE(map.remove("a"));
    EXPECT_EQ(map, (EncodableMap{{"b", 3}}));
    // Equality compares the contents only, not the order of insertion.
    EXPECT_EQ((EncodableMap{{"x", 1}, {"y", 2}}), (EncodableMap{{"y", 2}, {"x", 1}}));
}

TEST(StandardMethodCodec, MethodCallsRoundTrip)
{
    const MethodCall call{
        "wakeOnLan", EncodableMap{{"ipAddress", "192.168.1.255"}, {"macAddress", "AA-BB-CC-DD-EE-FF"}, {"port", 9}}};
    EXPECT_EQ(StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call)), call);
    EXPECT_EQ(StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall({"syncDevices", {}})),
              (MethodCall{"syncDevices", {}}));

    DecodeError error{};
    // The same error variable is reused: an integer where the method name belongs gives
    // InvalidEnvelope, a name with no arguments gives Truncated, and a name, a null argument and
    // one more byte give TrailingBytes.
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(hex("030100000000000000"
                                                           "00"),
                                                       &error));
    EXPECT_EQ(error, DecodeError::InvalidEnvelope);
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(hex("050170"), &error));
    EXPECT_EQ(error, DecodeError::Truncated);
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(hex("050170"
                                                           "00"
                                                           "00"),
                                                       &error));
    EXPECT_EQ(error, DecodeError::TrailingBytes);
}

TEST(StandardMethodCodec, EnvelopesRoundTrip)
{
    const auto success = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(12.5));
    EXPECT_EQ(success, MethodResponse::success(12.5));

    const MethodError error{"UNAVAILABLE", "ping failed",
                            EncodableMap{{"domain", "PlainPingErrorDomain"}, {"code", -100}}};
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope(error)),
              MethodResponse::failure(error));

    // A not-implemented reply carries no payload; its kind alone identifies it.
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeNotImplemented()).kind,
              MethodResponse::Kind::NotImplemented);
}

TEST(StandardMethodCodec, RejectsMalformedEnvelopes)
{
    // These cases show the shape the decoder demands: success is tag 00 and exactly one value, and
    // an error is tag 01 then a text code, a text message and details. Anything else is reported
    // through the response kind MalformedReply.
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"unknown envelope tag", hex("0200")},
        {"success without value", hex("00")},
        {"success with trailing bytes", hex("000000")},
        {"error with number code", hex("01"
                                       "030100000000000000"
                                       "050178"
                                       "00")},
        {"error without details", hex("01"
                                      "050178"
                                      "050178")},
        {"error with trailing bytes", hex("01"
                                          "050178"
                                          "050178"
                                          "00"
                                          "00")},
    };
    for (const auto &[name, bytes] : cases)
        EXPECT_EQ(StandardMethodCodec::decodeEnvelope(bytes).kind, MethodResponse::Kind::MalformedReply) << name;
}
