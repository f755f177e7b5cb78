#pragma once

#include "widget/intents/IntentHandler.h"

#include <QByteArray>

#include <cstdio>

namespace widget::intents {

// Serves requests read from the descriptor `input` until it ends, one answer each, written to
// `output` and flushed before the next request is read. Returns the process's
// exit status: 0 at a clean end, 1 when the input stops being readable CBOR
// (answered with an error first).
int serveIntentsExtension(int input, std::FILE *output, IntentHandler &handler);

// One request's answer, as bytes.
QByteArray answerRequest(const QCborValue &request, IntentHandler &handler);

} // namespace widget::intents
