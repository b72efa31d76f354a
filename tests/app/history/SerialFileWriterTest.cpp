// The background writer: order, one job at a time, atomic files, disabling.
#include "app/history/SerialFileWriter.h"
#include "HistoryTestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// The file every writer in this test saves to, under the per-test home folder.
QString target()
{
    return TestHome::path() + QStringLiteral("/out.json");
}

} // namespace

TEST(SerialFileWriter, RunsJobsOneAtATimeInOrderOffTheMainThread)
{
    SerialFileWriter writer(target());
    // The counters are shared_ptrs so every copy of the job lambdas, wherever the writer runs
    // them, updates the same atomics.
    auto running = std::make_shared<std::atomic<int>>(0);
    auto mostAtOnce = std::make_shared<std::atomic<int>>(0);
    auto onMainThread = std::make_shared<std::atomic<bool>>(false);
    QThread* mainThread = QThread::currentThread();
    auto job = [=](QByteArray content, int delayMs) {
        return [=]() -> std::optional<QByteArray> {
            // Counts jobs running at this moment and keeps the highest count seen; a value above 1
            // would mean two jobs overlapped.
            const int now = ++*running;
            *mostAtOnce = std::max(mostAtOnce->load(), now);
            if (QThread::currentThread() == mainThread)
                *onMainThread = true;
            QThread::msleep(delayMs);
            --*running;
            return content;
        };
    };
    // A slow first job must not let the quicker second one finish before it.
    writer.write(job("first", 150));
    writer.write(job("second", 0));
    // An empty optional means no write, so the file keeps "second"; a late write of "first" would
    // have shown up instead.
    writer.write([] { return std::optional<QByteArray>(); }); // nothing to write: the file stays
    // flushed() gives a future that finishes once the queued jobs have run, so the reads below see
    // their result.
    wait(writer.flushed());
    EXPECT_EQ(readBytes(target()), QByteArray("second"));
    EXPECT_EQ(*mostAtOnce, 1);
    EXPECT_FALSE(*onMainThread);
}

TEST(SerialFileWriter, DisableStopsOnlyTheJobsAfterIt)
{
    auto writer = std::make_unique<SerialFileWriter>(target());
    writer->write([] { return QByteArray("before"); });
    writer->disable();
    writer->write([] { return QByteArray("after"); });
    writer.reset(); // the queued jobs still run, and stay disabled
    EXPECT_EQ(readBytes(target()), QByteArray("before"));
}

// Leaving the scope destroys the writer while its 100 ms job is still queued; the file still holds
// "late" right after, so destruction waits for queued jobs.
TEST(SerialFileWriter, JobsQueuedBeforeTheWriterGoesStillWrite)
{
    {
        SerialFileWriter writer(target());
        writer.write([] {
            QThread::msleep(100);
            return QByteArray("late");
        });
    }
    EXPECT_EQ(readBytes(target()), QByteArray("late"));
}

TEST(SerialFileWriter, AFailedWriteIsSwallowedAndTheNextOneWorks)
{
    // The folder does not exist yet, so the first write fails without the writer throwing or
    // stopping.
    const QString inMissingFolder = TestHome::path() + QStringLiteral("/later/out.json");
    SerialFileWriter writer(inMissingFolder);
    writer.write([] { return QByteArray("lost"); });
    wait(writer.flushed());
    EXPECT_FALSE(QFile::exists(inMissingFolder));

    // Once the folder exists the same writer saves, so one failure does not stop later jobs.
    QDir().mkpath(TestHome::path() + QStringLiteral("/later"));
    writer.write([] { return QByteArray("saved"); });
    wait(writer.flushed());
    EXPECT_EQ(readBytes(inMissingFolder), QByteArray("saved"));
}

// Whoever reads the file while saves go on sees one whole version, never a mix or a cut.
TEST(SerialFileWriter, ReadersNeverSeeAHalfWrittenFile)
{
    // Files of 4 MiB make each save long enough for reads to land during it.
    const qsizetype size = 4 * 1024 * 1024;
    const QByteArray a(size, 'a');
    const QByteArray b(size, 'b');
    writeBytes(target(), a);
    SerialFileWriter writer(target());
    for (int i = 0; i < 12; ++i)
        writer.write([content = i % 2 ? a : b] { return content; });
    QFuture<void> done = writer.flushed();
    int reads = 0;
    while (!done.isFinished()) {
        const std::optional<QByteArray> seen = readBytes(target());
        ASSERT_TRUE(seen);
        // Every read is one whole version, never a mix of a and b or a shorter file.
        ASSERT_TRUE(*seen == a || *seen == b) << "read " << seen->size() << " bytes";
        ++reads;
    }
    // At least one read must have happened during the saves, or the check proves nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(readBytes(target()), a);
}
