#include "ODHandoffQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// A giver far ahead of its taker waits for room; every item arrives once, in order.
TEST(ODHandoffQueue, HandsEveryItemOverInOrderWithinItsCapacity)
{
    ODHandoffQueue<int> queue(2);
    std::thread giver([&] {
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(queue.put(i));
        queue.finish(true);
    });
    std::vector<int> taken;
    int item = 0;
    while (queue.take(item))
        taken.push_back(item);
    giver.join();
    ASSERT_EQ(taken.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(taken[std::size_t(i)], i);
    EXPECT_TRUE(queue.complete());
}

TEST(ODHandoffQueue, EitherSideEndsIt)
{
    // The taker gives up while the giver waits for room: the giver's put fails.
    ODHandoffQueue<int> abandoned(1);
    ASSERT_TRUE(abandoned.put(1));
    std::thread giver([&] { EXPECT_FALSE(abandoned.put(2)); });
    abandoned.abandon();
    giver.join();
    EXPECT_TRUE(abandoned.abandoned());
    abandoned.finish(true);
    EXPECT_FALSE(abandoned.complete());

    // A giver that could not give everything: the items still come, the queue is not complete.
    ODHandoffQueue<int> cut(4);
    ASSERT_TRUE(cut.put(7));
    cut.finish(false);
    int item = 0;
    EXPECT_TRUE(cut.take(item));
    EXPECT_EQ(item, 7);
    EXPECT_FALSE(cut.take(item));
    EXPECT_FALSE(cut.complete());

    // Giving up after the giver finished changes nothing.
    ODHandoffQueue<int> done(4);
    done.finish(true);
    done.abandon();
    EXPECT_FALSE(done.abandoned());
    EXPECT_TRUE(done.complete());
}
