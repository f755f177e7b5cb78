#pragma once

#include "widget/intents/PelzuWidgetIntents.h"

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QString>

#include <optional>
#include <variant>

namespace widget::intents {

// What PelzuWidgetIntents reads on standard input and writes on standard
// output: one CBOR value per message, each a keyed archive. A request names the
// step and carries the archived intent; the answer is the options collection
// (sections of archived objects) or an error. Both ends use this header.
struct OptionsRequest
{
    static constexpr char provideOptionsCollection[] = "provideOptionsCollection";

    QString operation = QString::fromLatin1(provideOptionsCollection);
    QString parameter = QStringLiteral("device");
    PelzuWidgetConfigurationIntent intent;

    static QString className() { return QStringLiteral("IntentsExtensionRequest"); }
    void encodeWithCoder(platform::intents::KeyedArchiver &coder) const;
    static std::optional<OptionsRequest> initWithCoder(platform::intents::KeyedUnarchiver &coder);
};

using DeviceOptions = platform::intents::ObjectCollection<WidgetConfigurationDevice>;
using OptionsAnswer = std::variant<DeviceOptions, platform::intents::IntentError>;

QCborMap encodeAnswer(const OptionsAnswer &answer);
// None when the value is neither a well-formed collection nor an error.
std::optional<OptionsAnswer> decodeAnswer(const QCborValue &value, QString *error = nullptr);

// The error domain of requests the extension cannot read or does not serve.
inline constexpr char extensionErrorDomain[] = "PelzuWidgetIntents";

} // namespace widget::intents
