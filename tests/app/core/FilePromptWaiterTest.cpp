#include "app/core/FilePromptWaiter.h"

#include "RunTask.h"

#include <QCoroTask>
#include <QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

QCoro::Task<bool> ask(FilePromptWaiter& waiter, int& resumptions)
{
    const bool accepted = co_await waiter.wait();
    ++resumptions;
    co_return accepted;
}

// A coroutine lambda's captures die with the lambda object, so jobs take their state as arguments.
QCoro::Task<> job(FilePromptWaiter& waiter, int& resumptions, std::optional<bool>& result)
{
    result = co_await ask(waiter, resumptions);
}

// Lets queued resumptions run.
void settle()
{
    runTask([]() -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(20)); }());
}

} // namespace

TEST(FilePromptWaiter, ResumesOnceWithTheFirstAnswer)
{
    for (const bool first : {true, false}) {
        FilePromptWaiter waiter;
        int resumptions = 0;
        std::optional<bool> result;
        auto task = job(waiter, resumptions, result);
        EXPECT_TRUE(waiter.isWaiting());

        EXPECT_TRUE(waiter.answer(first));
        EXPECT_FALSE(waiter.isWaiting());
        // Never inside the caller: a card may delete itself after answering.
        EXPECT_EQ(resumptions, 0);
        EXPECT_FALSE(waiter.answer(!first));
        settle();
        runTask(std::move(task));

        EXPECT_EQ(resumptions, 1);
        EXPECT_EQ(result, first);
        EXPECT_FALSE(waiter.answer(first));
        settle();
        EXPECT_EQ(resumptions, 1);
    }
}

TEST(FilePromptWaiter, AnswerWithoutAWaitingJobIsIgnoredAndNotKept)
{
    FilePromptWaiter waiter;
    EXPECT_FALSE(waiter.answer(true));
    int resumptions = 0;
    std::optional<bool> result;
    auto task = job(waiter, resumptions, result);
    settle();
    // The earlier answer did not pre-answer this job.
    EXPECT_EQ(resumptions, 0);
    EXPECT_TRUE(waiter.isWaiting());
    EXPECT_TRUE(waiter.answer(false));
    runTask(std::move(task));
    EXPECT_EQ(result, false);
}

TEST(FilePromptWaiter, ASecondJobIsDeclinedWhileOneWaits)
{
    FilePromptWaiter waiter;
    int firstResumptions = 0;
    int secondResumptions = 0;
    std::optional<bool> first;
    std::optional<bool> second;
    auto job1 = job(waiter, firstResumptions, first);
    auto job2 = job(waiter, secondResumptions, second);
    EXPECT_EQ(second, false);
    EXPECT_TRUE(waiter.isWaiting());
    waiter.answer(true);
    runTask(std::move(job1));
    runTask(std::move(job2));
    EXPECT_EQ(first, true);
    EXPECT_EQ(firstResumptions, 1);
    EXPECT_EQ(secondResumptions, 1);
}

TEST(FilePromptWaiter, DestroyedWaiterNeverResumesItsJob)
{
    int resumptions = 0;
    std::optional<bool> result;
    auto waiter = std::make_unique<FilePromptWaiter>();
    QCoro::Task<> pending = job(*waiter, resumptions, result);
    waiter->answer(true);
    waiter.reset();
    settle();
    EXPECT_EQ(resumptions, 0);
    EXPECT_FALSE(result.has_value());
}

TEST(FilePromptWaiter, AnAnswerBetweenShowingThePromptAndSuspendingIsKept)
{
    FilePromptWaiter waiter;
    waiter.arm();
    EXPECT_TRUE(waiter.answer(true));
    EXPECT_FALSE(waiter.answer(false));
    int resumptions = 0;
    std::optional<bool> result;
    auto task = job(waiter, resumptions, result);
    // Nothing to wait for: the job went on at once with the kept answer.
    EXPECT_EQ(resumptions, 1);
    EXPECT_EQ(result, true);
    EXPECT_FALSE(waiter.isWaiting());
    runTask(std::move(task));

    // The kept answer was used up: the next job waits for its own.
    auto next = job(waiter, resumptions, result);
    EXPECT_TRUE(waiter.isWaiting());
    EXPECT_TRUE(waiter.answer(false));
    runTask(std::move(next));
    EXPECT_EQ(resumptions, 2);
    EXPECT_EQ(result, false);
}
