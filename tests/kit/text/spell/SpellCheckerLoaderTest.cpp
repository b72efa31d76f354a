/*
 * Checks that SpellCheckerLoader asks its folder locator only once and hands the same checker to
 * every caller, including two callers whose requests overlap. It also checks that a failed load
 * stays the loader's answer for good. Each loader gets a locator lambda that counts its calls in
 * an atomic, and runTask drives the coroutines to completion.
 */
#include "RunTask.h"
#include "SpellFixture.h"

#include "kit/text/spell/SpellCheckerLoader.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <atomic>

namespace {

QCoro::Task<std::pair<std::shared_ptr<const AmharicSpellChecker>, std::shared_ptr<const AmharicSpellChecker>>>
twoConcurrentCalls(SpellCheckerLoader& loader)
{
    // Both requests are made before either is awaited, so the second one arrives while the first
    // load may still be pending.
    auto first = loader.checker();
    auto second = loader.checker();
    auto a = co_await first;
    auto b = co_await second;
    co_return std::make_pair(a, b);
}

TEST(SpellCheckerLoader, LoadsOnceAndSharesTheChecker)
{
    SpellFixture fixture;
    fixture.reviewed = {{"ሰላም", 10}};
    const QString dir = fixture.write();
    std::atomic<int> located = 0;
    SpellCheckerLoader loader([&] {
        ++located;
        return dir;
    });
    const auto [a, b] = runTask(twoConcurrentCalls(loader));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(runTask(loader.checker()), a);
    EXPECT_EQ(located.load(), 1);
    EXPECT_TRUE(a->resources().reviewed().contains("ሰላም"));
}

TEST(SpellCheckerLoader, AFailureIsFinal)
{
    QTemporaryDir empty;
    std::atomic<int> located = 0;
    SpellCheckerLoader loader([&] {
        ++located;
        return empty.path();
    });
    EXPECT_EQ(runTask(loader.checker()), nullptr);
    // Repairing the folder afterwards changes nothing for this run.
    SpellFixture::writeFile(empty.filePath("am_reviewed.tsv"), "ሰላም\t\t10\n");
    SpellFixture::writeFile(empty.filePath("am_lexicon.tsv"), "");
    SpellFixture::writeFile(empty.filePath("am_attested.bloom"), SpellFixture::bloomFile({}));
    EXPECT_EQ(runTask(loader.checker()), nullptr);
    EXPECT_EQ(located.load(), 1);
}

TEST(SpellCheckerLoader, NoResourceFolderGivesNoChecker)
{
    SpellCheckerLoader loader([] { return QString(); });
    EXPECT_EQ(runTask(loader.checker()), nullptr);
}

} // namespace
