/*
 * Checks the order in which PlatformContext starts, resets and stops services, using three fakes
 * that write a line to one shared journal. The lowerIn, upperIn and topIn helpers start a service
 * on first use and return the same instance later; building the upper one asks the context for the
 * lower one. The journal outlives a single test, so tests that read it clear it first and again
 * between phases.
 */
#include "support/CaseName.h"

#include "platform/foundation/PlatformContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qv::PlatformContext;
using qv::PlatformService;

namespace {

// What the fake services did, in order, across one context's life.
std::vector<std::string>& journal()
{
    static std::vector<std::string> entries;
    return entries;
}

// A low service and one above it that uses it as it starts, as the run loop uses logging; a third service high in
// the order that uses neither, so its first use can come before theirs.
constexpr PlatformService kLower = PlatformService::Logging;
constexpr PlatformService kUpper = PlatformService::RunLoop;
constexpr PlatformService kTop = PlatformService::Windows;

struct Lower {
    Lower() { journal().push_back("start lower"); }
    ~Lower() { journal().push_back("stop lower"); }
    static void reset(Lower& lower)
    {
        lower.value = 0;
        journal().push_back("reset lower");
    }
    int value { 0 };
};

struct Upper {
    explicit Upper(Lower& lower)
        : lower(lower)
    {
        journal().push_back("start upper");
    }
    ~Upper() { journal().push_back("stop upper"); }
    static void reset(Upper& upper)
    {
        upper.value = 0;
        journal().push_back("reset upper");
    }
    // A reference without ownership, so Lower has to be destroyed after Upper.
    Lower& lower;
    int value { 0 };
};

struct Top {
    Top() { journal().push_back("start top"); }
    ~Top() { journal().push_back("stop top"); }
};

Lower& lowerIn(PlatformContext& context) { return context.service<Lower>(kLower, &Lower::reset); }
Upper& upperIn(PlatformContext& context)
{
    // The factory runs inside the outer service call and calls back into the same context, so
    // service must allow nested use. Lower is complete before Upper's constructor runs, which puts
    // "start lower" ahead of "start upper".
    return context.service<Upper>(
        kUpper, &Upper::reset, [&context] { return std::make_shared<Upper>(lowerIn(context)); });
}
// No reset function is passed, so a reset leaves this service alone.
Top& topIn(PlatformContext& context) { return context.service<Top>(kTop); }

struct OrderCase {
    std::string name;
    // Services used first, by letter: l(ower), u(pper), t(op).
    std::string firstUses;
    std::vector<std::string> started;
    // Listed in the order they started: "tul" gives kTop, kLower, kUpper.
    std::vector<PlatformService> running;
    // Whatever order they started in, they stop from the last of the stated order to the first.
    std::vector<std::string> stopped;
};

class PlatformContextOrderTest : public ::testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override { journal().clear(); }
};

TEST_P(PlatformContextOrderTest, StartsDependenciesFirstAndStopsInReverseOfTheStatedOrder)
{
    const auto& param = GetParam();
    {
        PlatformContext context;
        for (char use : param.firstUses) {
            if (use == 'l')
                lowerIn(context);
            else if (use == 'u')
                upperIn(context);
            else
                topIn(context);
        }
        EXPECT_EQ(journal(), param.started);
        EXPECT_EQ(context.runningServices(), param.running);
        // Drops the start lines so that the last check sees stops only. That check comes after the
        // context is destroyed, so a second stop from the destructor would show up there too.
        journal().clear();
        context.stop();
        for (auto service : { kLower, kUpper, kTop })
            EXPECT_FALSE(context.isRunning(service));
    }
    EXPECT_EQ(journal(), param.stopped);
}

// "tul" tells the stated order from plain reverse start order: top starts first and also stops
// first, where reversing the starts would give upper, lower, top. Its closing l, like the second
// one in "ll", finds Lower running and adds no line.
INSTANTIATE_TEST_SUITE_P(Cases, PlatformContextOrderTest,
    ::testing::Values(OrderCase { "UpperFirst", "u", { "start lower", "start upper" }, { kLower, kUpper },
                          { "stop upper", "stop lower" } },
        OrderCase { "LowerThenUpper", "lu", { "start lower", "start upper" }, { kLower, kUpper },
            { "stop upper", "stop lower" } },
        OrderCase { "TopBeforeTheOthers", "tul", { "start top", "start lower", "start upper" },
            { kTop, kLower, kUpper }, { "stop top", "stop upper", "stop lower" } },
        OrderCase { "LowerAlone", "ll", { "start lower" }, { kLower }, { "stop lower" } }),
    CaseName());

TEST(PlatformContextTest, StopTwiceDoesNothingMoreAndAServiceUsedAfterStartsAfresh)
{
    journal().clear();
    PlatformContext context;
    upperIn(context).value = 7;
    context.stop();
    // This is a copy, so it stays fixed if the second stop adds lines.
    const auto afterFirstStop = journal();
    context.stop();
    EXPECT_EQ(journal(), afterFirstStop);
    EXPECT_TRUE(context.runningServices().empty());

    journal().clear();
    EXPECT_EQ(upperIn(context).value, 0);
    EXPECT_EQ(journal(), (std::vector<std::string> { "start lower", "start upper" }));
}

TEST(PlatformContextTest, ResetPutsEveryResettableServiceBackInReverseOrderAndKeepsTheInstances)
{
    journal().clear();
    PlatformContext context;
    Upper& upper = upperIn(context);
    Lower& lower = lowerIn(context);
    topIn(context);
    upper.value = 3;
    lower.value = 4;
    journal().clear();

    context.resetForTesting();

    EXPECT_EQ(journal(), (std::vector<std::string> { "reset upper", "reset lower" }));
    EXPECT_EQ(&upperIn(context), &upper);
    EXPECT_EQ(&lowerIn(context), &lower);
    EXPECT_EQ(upper.value, 0);
    EXPECT_EQ(lower.value, 0);
    EXPECT_TRUE(context.isRunning(kTop));
}

TEST(PlatformContextTest, SharedObjectsStayTheSameObjectUntilStopped)
{
    PlatformContext context;
    auto first = context.sharedObject<int>(PlatformService::Screen);
    *first = 5;
    EXPECT_EQ(context.sharedObject<int>(PlatformService::Screen), first);
    context.resetForTesting();
    EXPECT_EQ(*context.sharedObject<int>(PlatformService::Screen), 5) << "no reset given: the object is left alone";
    context.stop();
    // first still owns its int, so a new object cannot reuse that address and the pointers must
    // differ.
    EXPECT_NE(context.sharedObject<int>(PlatformService::Screen), first);
    EXPECT_EQ(first.use_count(), 1) << "the context let go of its reference";
}

} // namespace
