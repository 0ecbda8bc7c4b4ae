// The link quality the speed panel shows comes from the receive side's message count: every
// receive call counts, a window closes at the first call two seconds or more after it opened,
// and the closed window's count at half a message a second each is the rate until the next one
// closes. Above 8 a second is busy (1), above 3 medium (2), else quiet (3).

#include <gtest/gtest.h>

#include <cstdint>

#include "netplay/SessionManager.h"

namespace zv::net {
namespace {

// Counts `n` calls at `from`, `from + 1`, ...; the quality after the last.
int CountCalls(MessageRateMeter& meter, int n, std::uint32_t from) {
    float rate = 0;
    for (int i = 0; i < n; ++i) rate = meter.Count(from + std::uint32_t(i));
    return SessionManager::LinkQualityOf(rate);
}

TEST(MessageRate, EachWindowOfTwoSecondsGivesTheRateOfTheNext) {
    MessageRateMeter meter(1000);  // the program started at 1000 ms
    // The first call reaches the first deadline: nothing counted yet, quiet.
    EXPECT_EQ(SessionManager::LinkQualityOf(meter.Count(1000)), 3);
    EXPECT_EQ(meter.Rate(), 0.0f);
    // 16 calls in the window (the one that opened it and 15 more): still the old rate.
    EXPECT_EQ(CountCalls(meter, 15, 1001), 3);
    EXPECT_EQ(meter.Count(2999), 0.0f) << "the window lasts two seconds";
    // The call at 3000 closes it: 17 calls, 8.5 a second, busy.
    EXPECT_EQ(meter.Count(3000), 8.5f);
    EXPECT_EQ(SessionManager::LinkQualityOf(meter.Rate()), 1);
    // 16 calls (with the one at 3000): exactly 8 a second is medium.
    CountCalls(meter, 15, 3001);
    EXPECT_EQ(meter.Count(5000), 8.0f);
    EXPECT_EQ(SessionManager::LinkQualityOf(meter.Rate()), 2);
    // 7 calls: 3.5, medium; then 6 calls: 3, quiet.
    CountCalls(meter, 6, 5001);
    EXPECT_EQ(meter.Count(7000), 3.5f);
    EXPECT_EQ(SessionManager::LinkQualityOf(meter.Rate()), 2);
    CountCalls(meter, 5, 7001);
    EXPECT_EQ(meter.Count(9000), 3.0f);
    EXPECT_EQ(SessionManager::LinkQualityOf(meter.Rate()), 3);
    // A silence: the next call, long after the deadline, closes the window of its one call and
    // opens the next from itself.
    EXPECT_EQ(meter.Count(60000), 0.5f);
    CountCalls(meter, 18, 60001);
    EXPECT_EQ(meter.Count(61999), 0.5f);
    EXPECT_EQ(meter.Count(62000), 10.0f);
}

TEST(MessageRate, TheCountStopsAt999) {
    MessageRateMeter meter(0);
    meter.Count(0);
    for (int i = 0; i < 5000; ++i) meter.Count(1);
    EXPECT_EQ(meter.Count(2000), 499.5f);
}

}  // namespace
}  // namespace zv::net
