/*
 * Checks AlertCubit's close order: closing a shown alert runs the caller's callback first and then
 * publishes the plain state. Each queued alert keeps its own callback, and a callback still runs
 * after its cubit is destroyed. describe turns each published state into a short tag, so a whole
 * sequence compares as one string.
 */
#include "cubit/alert_cubit/alert_cubit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using app::AlertCubit;
using app::AlertState;
using app::ErrorAlertState;
using app::GeneralAlertState;
using platform::bloc::StatePtr;

// "General:<text>", "Error:<text>" or "Plain" per published state.
QString describe(const StatePtr<AlertState> &state)
{
    if (state.is<ErrorAlertState>())
        return QStringLiteral("Error:") + *state->message;
    if (state.is<GeneralAlertState>())
        return QStringLiteral("General:") + *state->message;
    // A plain state that still carries a message gets its own tag instead of passing as "Plain".
    return state->message ? QStringLiteral("Plain with a message") : QStringLiteral("Plain");
}

TEST(AlertCubitTest, ClosingRunsTheCallerFirstThenPublishesThePlainState)
{
    AlertCubit cubit;
    EXPECT_EQ(describe(cubit.state()), QStringLiteral("Plain"));
    cubit.state()->onClose(); // the plain state's does nothing

    QStringList log;
    auto recording = cubit.listen([&](const StatePtr<AlertState> &state) { log.append(describe(state)); });
    cubit.alert(QStringLiteral("Sent"), [&] { log.append(QStringLiteral("onClose")); });
    const StatePtr<AlertState> shown = cubit.state();
    shown->onClose();

    EXPECT_EQ(log.join(QLatin1Char(' ')).toStdString(), "General:Sent onClose Plain");
}

TEST(AlertCubitTest, QueuedAlertsEachCloseWithTheirOwnCallback)
{
    AlertCubit cubit;
    QStringList log;
    auto recording = cubit.listen([&](const StatePtr<AlertState> &state) { log.append(describe(state)); });
    cubit.error(QStringLiteral("Failed"), [&] { log.append(QStringLiteral("first closed")); });
    const StatePtr<AlertState> first = cubit.state();
    // Without a callback, closing this alert only publishes Plain, so the log ends with two Plain
    // entries.
    cubit.alert(QStringLiteral("Done")); // no callback of its own
    const StatePtr<AlertState> second = cubit.state();

    first->onClose();
    second->onClose();
    EXPECT_EQ(log.join(QLatin1Char(',')).toStdString(), "Error:Failed,General:Done,first closed,Plain,Plain");
}

TEST(AlertCubitTest, AnAlertClosedAfterItsCubitIsGoneStillRunsItsCallback)
{
    auto cubit = std::make_unique<AlertCubit>();
    bool closed = false;
    cubit->error(QStringLiteral("Failed"), [&] { closed = true; });
    const StatePtr<AlertState> shown = cubit->state();
    // The cubit is gone before the close; the kept state still holds its callback.
    cubit.reset();
    shown->onClose();
    EXPECT_TRUE(closed);
}

} // namespace
