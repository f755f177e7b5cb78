#include "widget/intents/IntentsExtension.h"

#include "widget/intents/IntentsExtensionProtocol.h"

#include <QCborStreamReader>

#include <cerrno>
#include <unistd.h>

namespace widget::intents {

namespace {

// Far above any real request: a longer one is no request.
constexpr qsizetype maxRequestSize = 1 << 20;

QByteArray errorAnswer(qint64 code, const QString &description)
{
    return QCborValue(encodeAnswer(
                          platform::intents::IntentError{QString::fromLatin1(extensionErrorDomain), code, description}))
        .toCbor();
}

bool write(std::FILE *output, const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), output) == size_t(bytes.size()) &&
           std::fflush(output) == 0;
}

} // namespace

QByteArray answerRequest(const QCborValue &value, IntentHandler &handler)
{
    QString why;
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
    char chunk[4096];
    bool ended = false;
    while (true) {
        // Answer every complete request already read.
        while (!pending.isEmpty()) {
            QCborStreamReader reader(pending);
            const QCborValue request = QCborValue::fromCbor(reader);
            if (reader.lastError() == QCborError::EndOfFile && !ended)
                break; // the rest of this request has not arrived yet
            if (reader.lastError() != QCborError::NoError) {
                write(output,
                      errorAnswer(1, QStringLiteral("unreadable input: %1").arg(reader.lastError().toString())));
                return 1;
            }
            pending.remove(0, qsizetype(reader.currentOffset()));
            if (!write(output, answerRequest(request, handler)))
                return 1;
        }
        if (ended)
            return 0;
        if (pending.size() > maxRequestSize) {
            write(output, errorAnswer(1, QStringLiteral("request too long")));
            return 1;
        }
        // What has arrived so far, not a full buffer: a client waits for each answer.
        const ssize_t got = ::read(input, chunk, sizeof chunk);
        if (got > 0)
            pending.append(chunk, qsizetype(got));
        else if (got == 0 || errno != EINTR)
            ended = true;
    }
}

} // namespace widget::intents
