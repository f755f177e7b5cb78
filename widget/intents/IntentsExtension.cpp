/*
 * Serves the intents extension over a byte stream. serveIntentsExtension reads the descriptor into
 * a buffer, uses CborFrameScanner to cut off each complete request, decodes it with QCborValue,
 * and writes and flushes the answer from answerRequest. answerRequest unarchives an
 * OptionsRequest, serves only provideOptionsCollection for the "device" parameter, and turns every
 * failure into an error answer in extensionErrorDomain. The error codes are 1 for unreadable input
 * or request, 2 for a request that is not served, and 3 for no answer.
 */
#include "widget/intents/IntentsExtension.h"

#include "widget/intents/CborFrameScanner.h"
#include "widget/intents/IntentsExtensionProtocol.h"

#include <QCborValue>

#include <cerrno>
#include <unistd.h>

namespace widget::intents {

namespace {

// Far above any real request: a longer one is no request.
constexpr qsizetype maxRequestSize = 1 << 20;

// Builds a complete error message in the same form as successful answers, so a client decodes both
// with decodeAnswer.
QByteArray errorAnswer(qint64 code, const QString &description)
{
    return QCborValue(encodeAnswer(
                          platform::intents::IntentError{QString::fromLatin1(extensionErrorDomain), code, description}))
        .toCbor();
}

// A short write and a failed flush both count as failure.
bool write(std::FILE *output, const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), output) == size_t(bytes.size()) &&
           std::fflush(output) == 0;
}

} // namespace

QByteArray answerRequest(const QCborValue &value, IntentHandler &handler)
{
    QString why;
    // The value is encoded back to bytes because the unarchiver reads an archive as bytes.
    const QByteArray archive = value.toCbor();
    const auto request = platform::intents::unarchivedObjectOfClass<OptionsRequest>(archive, &why);
    if (!request)
        return errorAnswer(1, QStringLiteral("unreadable request: %1").arg(why));
    if (request->operation != QLatin1String(OptionsRequest::provideOptionsCollection) ||
        request->parameter != QLatin1String("device"))
        return errorAnswer(2, QStringLiteral("not served: %1 of %2").arg(request->operation, request->parameter));

    std::optional<OptionsAnswer> answer;
    handler.provideDeviceOptionsCollectionForPelzuWidgetConfiguration(
        request->intent,
        [&answer](std::optional<DeviceOptions> options, std::optional<platform::intents::IntentError> error) {
            if (error)
                answer = *error;
            else
                answer = options.value_or(DeviceOptions(QList<WidgetConfigurationDevice>()));
        });
    if (!answer)
        return errorAnswer(3, QStringLiteral("the handler gave no answer"));
    return QCborValue(encodeAnswer(*answer)).toCbor();
}

int serveIntentsExtension(int input, std::FILE *output, IntentHandler &handler)
{
    QByteArray pending;
    CborFrameScanner scanner;
    char chunk[4096];
    while (true) {
        // Answer every complete request already read. The scanner goes on where it
        // stopped, and a request is parsed once, after its size has been checked.
        while (true) {
            const CborFrameScanner::Result found = scanner.scan(pending);
            if (found == CborFrameScanner::Result::malformed) {
                write(output, errorAnswer(1, QStringLiteral("unreadable input: not CBOR")));
                return 1;
            }
            // The size is checked before parsing. While incomplete, needed() is a lower bound, so
            // a string announced too long is rejected at its header. Example: 0x5a 0x00 0x20 0x00
            // 0x00 announces 2097152 bytes, so needed() is 2097157, which is over 1048576, and the
            // request is refused after 5 bytes. The second test catches input that grows past the
            // limit while needed() stays below it.
            if (scanner.needed() > maxRequestSize ||
                (found == CborFrameScanner::Result::incomplete && pending.size() > maxRequestSize)) {
                write(output, errorAnswer(1, QStringLiteral("request too long")));
                return 1;
            }
            if (found == CborFrameScanner::Result::incomplete)
                break;
            const qsizetype size = scanner.needed();
            QCborParserError error;
            const QCborValue request = QCborValue::fromCbor(pending.first(size), &error);
            // The consumed bytes are dropped and the scanner is reset, because scan expects the
            // next item to start at offset 0.
            pending.remove(0, size);
            scanner.reset();
            // The scanner checks only framing, so the full parser can still reject a complete
            // item's content.
            if (error.error != QCborError::NoError) {
                write(output, errorAnswer(1, QStringLiteral("unreadable input: %1").arg(error.errorString())));
                return 1;
            }
            // A failed write ends with status 1 and no error answer, since the output cannot take
            // one.
            if (!write(output, answerRequest(request, handler)))
                return 1;
        }
        // What has arrived so far, not a full buffer: a client waits for each answer.
        const ssize_t got = ::read(input, chunk, sizeof chunk);
        if (got > 0) {
            pending.append(chunk, qsizetype(got));
        } else if (got == 0 || errno != EINTR) {
            if (pending.isEmpty())
                return 0;
            write(output, errorAnswer(1, QStringLiteral("unreadable input: the last request ends early")));
            return 1;
        }
    }
}

} // namespace widget::intents
