/*
 * Tests a cubit that holds one current state and delivers every emitted state, equal or not, first
 * through the Qt stateChanged signal and then to listeners in the order they subscribed. A state
 * emitted from inside a listener is stored at once but delivered only after the current state has
 * reached every listener. close drops queued deliveries and ends all subscriptions. builder and
 * listener bind a callback to a QObject context: builder gets the current state at once, listener
 * only later ones. TestCubit exposes emit so tests can drive a cubit from outside, and the
 * AlertState types check pointer-held states by kind and identity.
 */
#include "platform/bloc/Bloc.h"

#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace bloc = platform::bloc;
using namespace Qt::StringLiterals;

namespace {

// Cubits emit from their own methods; the tests need to emit from outside.
template <typename State> class TestCubit : public bloc::Cubit<State>
{
public:
    using bloc::Cubit<State>::Cubit;
    using bloc::Cubit<State>::emit;
};

// A state with value equality, used to show that an emit equal to the current state is still
// delivered.
struct Point
{
    int x = 0;
    bool operator==(const Point &) const = default;
};

struct AlertState
{
    virtual ~AlertState() = default;
};
struct MessageAlertState : AlertState
{
    explicit MessageAlertState(QString text)
        : message(std::move(text))
    {
    }
    QString message;
};
// A third level, so the tests can check that a derived kind also answers for its base.
struct ErrorAlertState : MessageAlertState
{
    using MessageAlertState::MessageAlertState;
};

using AlertPtr = bloc::StatePtr<AlertState>;

} // namespace

// A concrete cubit with a meta-object of its own, as the application's cubits are.
class CounterCubit : public bloc::Cubit<int>
{
    Q_OBJECT
public:
    // Starts at 0, so the first increment emits 1.
    CounterCubit()
        : Cubit(0)
    {
    }
    void increment() { emit(state() + 1); }
    // Re-emits the unchanged value, which must still signal and notify.
    void repeat() { emit(state()); }
};

// From an initial 1, the emits 1, 1, 2 give three calls and three signals; listen does not replay
// the current state, or seen would start with an extra 1.
TEST(Cubit, EveryEmitNotifiesEvenOfAnEqualState)
{
    TestCubit<Point> cubit(Point{1});
    QSignalSpy changed(&cubit, &bloc::CubitBase::stateChanged);
    std::vector<int> seen;
    const auto subscription = cubit.listen([&](const Point &p) { seen.push_back(p.x); });

    cubit.emit(Point{1});
    cubit.emit(Point{1});
    cubit.emit(Point{2});

    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(cubit.state(), Point{2});
}

TEST(Cubit, SignalFiresBeforeListenersWithTheNewState)
{
    CounterCubit cubit;
    std::vector<QString> order;
    QObject context;
    // The slot reads state() instead of taking a value, so "signal 1" shows the new state is
    // already stored when the signal fires.
    QObject::connect(&cubit, &bloc::CubitBase::stateChanged, &context,
                     [&] { order.push_back(u"signal %1"_s.arg(cubit.state())); });
    // The returned subscription is dropped, yet delivery goes on because the listener is tied to
    // context.
    cubit.listen(&context, [&](int value) { order.push_back(u"listener %1"_s.arg(value)); });

    cubit.increment();
    cubit.repeat();

    EXPECT_EQ(order, (std::vector<QString>{u"signal 1"_s, u"listener 1"_s, u"signal 1"_s, u"listener 1"_s}));
    // The cast succeeds only because CounterCubit carries its own Q_OBJECT meta-object.
    EXPECT_NE(qobject_cast<bloc::CubitBase *>(&cubit), nullptr);
}

// From 7, emitting 8 gives the builder 7 then 8 and the listener only 8.
TEST(Cubit, ListenersHearLaterStatesOnlyAndBuildersStartFromTheCurrentOne)
{
    TestCubit<int> cubit(7);
    QObject widget;
    std::vector<int> built;
    std::vector<int> heard;
    bloc::builder(cubit, &widget, [&](int value) { built.push_back(value); });
    bloc::listener(cubit, &widget, [&](int value) { heard.push_back(value); });

    cubit.emit(8);

    EXPECT_EQ(built, (std::vector<int>{7, 8}));
    EXPECT_EQ(heard, (std::vector<int>{8}));
}

// Listener a emits 2 while 1 is being delivered: state() is 2 at once, but b must still receive 1
// before anyone receives 2.
TEST(Cubit, StateEmittedByAListenerReachesEveryoneAfterTheCurrentOne)
{
    TestCubit<int> cubit(0);
    std::vector<int> first;
    std::vector<int> second;
    std::vector<int> signalled;
    QObject context;
    QObject::connect(&cubit, &bloc::CubitBase::stateChanged, &context, [&] { signalled.push_back(cubit.state()); });
    auto a = cubit.listen([&](int value) {
        first.push_back(value);
        if (value == 1) {
            cubit.emit(2);
            EXPECT_EQ(cubit.state(), 2);
        }
    });
    auto b = cubit.listen([&](int value) { second.push_back(value); });

    cubit.emit(1);

    EXPECT_EQ(first, (std::vector<int>{1, 2}));
    EXPECT_EQ(second, (std::vector<int>{1, 2})); // not 2 before 1
    EXPECT_EQ(signalled, (std::vector<int>{1, 2}));
    EXPECT_EQ(cubit.state(), 2);
}

// Listener a closes the cubit during delivery of 2, so b never sees 2, the emit of 3 is ignored,
// two signals fire and the state stays 2.
TEST(Cubit, CloseStopsDeliveryAndLaterEmitsAreIgnored)
{
    TestCubit<int> cubit(0);
    QSignalSpy changed(&cubit, &bloc::CubitBase::stateChanged);
    std::vector<int> first;
    std::vector<int> second;
    auto a = cubit.listen([&](int value) {
        first.push_back(value);
        if (value == 2)
            cubit.close(); // in the middle of a delivery
    });
    auto b = cubit.listen([&](int value) { second.push_back(value); });

    cubit.emit(1);
    cubit.emit(2);
    cubit.emit(3);

    EXPECT_TRUE(cubit.isClosed());
    EXPECT_EQ(first, (std::vector<int>{1, 2}));
    EXPECT_EQ(second, (std::vector<int>{1})); // dropped before 2 reached it
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(cubit.state(), 2);
    EXPECT_FALSE(a.isActive());
    EXPECT_FALSE(b.isActive());

    // Listening to a closed cubit returns an inactive subscription that is never called.
    auto late = cubit.listen([&](int) { ADD_FAILURE() << "a closed cubit delivered"; });
    EXPECT_FALSE(late.isActive());
    std::vector<int> built;
    QObject widget;
    // A builder on a closed cubit still gets the current state, 2, once, but nothing from the
    // ignored emit of 4.
    bloc::builder(cubit, &widget, [&](int value) { built.push_back(value); });
    cubit.emit(4);
    EXPECT_EQ(built, (std::vector<int>{2}));
}

// The queued 2 is already the stored state, but close drops its delivery, so the listener hears
// only 1.
TEST(Cubit, ClosePendingStatesAreDropped)
{
    TestCubit<int> cubit(0);
    std::vector<int> heard;
    auto a = cubit.listen([&](int value) {
        heard.push_back(value);
        if (value == 1) {
            cubit.emit(2); // queued behind 1
            cubit.close();
        }
    });
    cubit.emit(1);
    EXPECT_EQ(heard, (std::vector<int>{1}));
    EXPECT_EQ(cubit.state(), 2);
}

TEST(Cubit, CancellingDuringDeliverySkipsTheCancelledListener)
{
    TestCubit<int> cubit(0);
    std::vector<QString> calls;
    bloc::Subscription second;
    bloc::Subscription late;
    bloc::Subscription first = cubit.listen([&](int value) {
        calls.push_back(u"first %1"_s.arg(value));
        second.cancel();
        first.cancel(); // cancels itself while running
        // Added while 1 is delivered, so this listener hears 2 only; second was cancelled before
        // its turn.
        late = cubit.listen([&](int v) { calls.push_back(u"late %1"_s.arg(v)); });
    });
    second = cubit.listen([&](int value) { calls.push_back(u"second %1"_s.arg(value)); });

    cubit.emit(1);
    cubit.emit(2);

    // The listener added during the delivery of 1 hears 2 only.
    EXPECT_EQ(calls, (std::vector<QString>{u"first 1"_s, u"late 2"_s}));
    EXPECT_FALSE(first.isActive());
    EXPECT_TRUE(late.isActive());
}

TEST(Cubit, ContextBoundListenersEndWithTheirContextOrTheCubit)
{
    TestCubit<int> cubit(0);
    int heard = 0;
    auto widget = std::make_unique<QObject>();
    // Destroying the context ends this listener, so the emit of 2 is not heard.
    bloc::listener(cubit, widget.get(), [&](int) { ++heard; });
    cubit.emit(1);
    widget.reset();
    cubit.emit(2);
    EXPECT_EQ(heard, 1);

    // Closing the cubit removes what it attached to a context that lives on.
    QObject longLived;
    bloc::builder(cubit, &longLived, [&](int) { ++heard; });
    // The builder attaches exactly one child object to its context, and closing the cubit removes
    // it.
    EXPECT_EQ(longLived.children().size(), 1);
    cubit.close();
    EXPECT_TRUE(longLived.children().isEmpty());
}

// The first listener destroys the cubit; the second must not run, the held subscription turns
// inactive and the context loses its children.
TEST(Cubit, MayBeDestroyedByItsOwnListener)
{
    auto cubit = std::make_unique<TestCubit<int>>(0);
    QObject widget;
    std::vector<int> heard;
    cubit->listen(&widget, [&](int value) {
        heard.push_back(value);
        cubit.reset();
    });
    cubit->listen(&widget, [&](int) { ADD_FAILURE() << "called after the cubit was destroyed"; });
    bloc::Subscription outliving = cubit->listen([](int) {});

    cubit->emit(1);

    EXPECT_EQ(heard, (std::vector<int>{1}));
    EXPECT_FALSE(outliving.isActive());
    EXPECT_TRUE(widget.children().isEmpty());
}

TEST(Cubit, HierarchyStatesTellTheirKind)
{
    TestCubit<AlertPtr> cubit(bloc::makeState<AlertState>());
    EXPECT_TRUE(cubit.state().is<AlertState>());
    EXPECT_FALSE(cubit.state().is<MessageAlertState>());

    std::vector<AlertPtr> heard;
    auto subscription = cubit.listen([&](const AlertPtr &state) { heard.push_back(state); });
    cubit.emit(bloc::makeState<ErrorAlertState>(u"failed"_s));
    // Re-emitting the current pointer delivers the same object, so both heard entries compare
    // equal.
    cubit.emit(cubit.state()); // the same object again

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].is<MessageAlertState>()); // derived kinds answer for their bases
    ASSERT_NE(heard[0].as<ErrorAlertState>(), nullptr);
    EXPECT_EQ(heard[0].as<ErrorAlertState>()->message, u"failed"_s);
    EXPECT_EQ(heard[0].cast<MessageAlertState>()->message, u"failed"_s);
    EXPECT_EQ(heard[0], heard[1]); // identity
    // A separately made state with the same text is unequal: StatePtr compares by object, not by
    // contents.
    EXPECT_NE(heard[0], AlertPtr(bloc::makeState<ErrorAlertState>(u"failed"_s)));
}

#include "CubitTest.moc"
