#pragma once

#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <type_traits>

namespace platform::intents {

// The codes every custom intent response has; a definition adds its own from
// kFirstCustomResponseCode up.
enum class StandardResponseCode : qint64 {
    unspecified = 0,
    ready = 1,
    continueInApp = 2,
    inProgress = 3,
    success = 4,
    failure = 5,
    failureRequiringAppLaunch = 6,
};
constexpr qint64 kFirstCustomResponseCode = 100;

// Specialised by generated code: `static constexpr std::array rawValues` lists
// the valid raw values of one response-code type.
template <typename Code> struct ResponseCodeTraits;

template <typename Code>
concept ResponseCode = std::is_enum_v<Code> && requires
{
    ResponseCodeTraits<Code>::rawValues;
};

// The code with this raw value, or nothing when the type has no such code.
template <ResponseCode Code> std::optional<Code> responseCodeFromRawValue(qint64 rawValue)
{
    const auto &valid = ResponseCodeTraits<Code>::rawValues;
    if (std::find(valid.begin(), valid.end(), rawValue) == valid.end())
        return std::nullopt;
    return Code(rawValue);
}

template <ResponseCode Code> constexpr qint64 rawValue(Code code)
{
    return qint64(code);
}

} // namespace platform::intents
