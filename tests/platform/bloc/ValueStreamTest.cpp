/*
 * Tests ValueStream, which keeps a latest value and, unlike a cubit, gives a new listener that
 * value at once before every later add. Equal values are delivered too, cancelling stops delivery
 * even in the middle of one, a value added inside a listener waits until the current one has
 * reached every listener, and destroying the stream ends its subscriptions and removes what
 * builder attached to a context.
 */
#include "platform/bloc/Bloc.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bloc = platform::bloc;
using namespace Qt::StringLiterals;

// Adding 2 before anyone listens replaces 1, so the new listener hears only 2.
TEST(ValueStream, NewListenerGetsTheLatestValueFirstThenEveryLaterOne)
{
    bloc::ValueStream<int> stream(1);
    stream.add(2);
    std::vector<int> heard;
    auto subscription = stream.listen([&](int value) { heard.push_back(value); });
    EXPECT_EQ(heard, (std::vector<int>{2}));

    stream.add(2); // equal values are delivered too
    stream.add(3);
    EXPECT_EQ(heard, (std::vector<int>{2, 2, 3}));
    EXPECT_EQ(stream.value(), 3);

    subscription.cancel();
    stream.add(4);
    EXPECT_EQ(heard, (std::vector<int>{2, 2, 3}));
    EXPECT_FALSE(subscription.isActive());
}

// Both are cancelled while 1 is delivered: self has already received it, other never does, and
// neither hears 2.
TEST(ValueStream, UnsubscribingDuringDeliveryIsSafe)
{
    bloc::ValueStream<int> stream(0);
    std::vector<int> self;
    std::vector<int> other;
    bloc::Subscription otherSubscription;
    bloc::Subscription selfSubscription = stream.listen([&](int value) {
        self.push_back(value);
        if (value == 1) {
            selfSubscription.cancel();
            otherSubscription.cancel();
        }
    });
    otherSubscription = stream.listen([&](int value) { other.push_back(value); });

    stream.add(1);
    stream.add(2);

    EXPECT_EQ(self, (std::vector<int>{0, 1}));
    EXPECT_EQ(other, (std::vector<int>{0})); // cancelled before 1 reached it
}

// Subscribing delivers 0 and 10; adding 1 runs first, which queues 2 and adds a listener, then
// second gets 11, and only then does 2 reach first and second.
TEST(ValueStream, ListenerJoiningDuringDeliveryGetsEachValueOnce)
{
    bloc::ValueStream<int> stream(0);
    std::vector<int> joined;
    bloc::Subscription late;
    std::vector<int> order;
    auto first = stream.listen([&](int value) {
        order.push_back(value);
        if (value == 1) {
            stream.add(2); // delivered after 1 has reached everyone
            // Joining after 2 is stored gives this listener 2 at once, and the queued delivery of
            // 2 skips it.
            late = stream.listen([&](int v) { joined.push_back(v); });
        }
    });
    auto second = stream.listen([&](int value) { order.push_back(10 + value); });

    stream.add(1);

    EXPECT_EQ(order, (std::vector<int>{0, 10, 1, 11, 2, 12}));
    EXPECT_EQ(joined, (std::vector<int>{2})); // the latest value on joining, not again with the queued 2
}

TEST(ValueStream, ContextBoundListenerAndDestroyedStream)
{
    auto stream = std::make_unique<bloc::ValueStream<QString>>(u"idle"_s);
    QObject row;
    std::vector<QString> shown;
    bloc::builder(*stream, &row, [&](const QString &value) { shown.push_back(value); });
    auto outliving = stream->listen([](const QString &) {});
    stream->add(u"busy"_s);
    EXPECT_EQ(shown, (std::vector<QString>{u"idle"_s, u"busy"_s}));

    // Destroying the stream turns the outside subscription inactive and removes the child the
    // builder attached to row.
    stream.reset();
    EXPECT_FALSE(outliving.isActive());
    EXPECT_TRUE(row.children().isEmpty());
    outliving.cancel(); // harmless after the stream is gone
}
