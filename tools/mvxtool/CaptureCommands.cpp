// Recording the default microphone from a terminal, through the program's own recorder.
#include "MvxCommand.h"

#include "app/audio/AudioRecorder.h"
#include "kit/audio/CaptureRate.h"
#include "kit/audio/WavEncoder.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

int record(const QStringList& args)
{
    bool numeric = false;
    const double seconds = args.value(0).toDouble(&numeric);
    // args.value(0) is empty when there are no arguments, so numeric stays false. !(seconds > 0)
    // also rejects NaN. The 3600 s cap keeps seconds * 1000 well inside int for the timer.
    if (args.size() != 2 || !numeric || !(seconds > 0) || seconds > 3600) {
        std::fprintf(stderr, "usage: mvxtool record SECONDS OUT.wav   (0 < SECONDS <= 3600)\n");
        return 2;
    }
    const QString out = args[1];

    AudioRecorder recorder;
    std::atomic<float> peak {0.0f};
    // A running maximum without a lock: on failure compare_exchange_weak reloads seen, and the
    // loop stops once the stored peak is at least level.
    recorder.setOnLevel([&peak](float level) {
        float seen = peak.load();
        while (level > seen && !peak.compare_exchange_weak(seen, level)) { }
    });
    bool interrupted = false;
    // Ends the event loop early, the same way the timer does, so the samples gathered so far are
    // still saved.
    recorder.setOnInterrupted([&] {
        interrupted = true;
        QCoreApplication::exit(0);
    });
    if (const auto started = recorder.start(); !started) {
        std::fprintf(stderr, "mvxtool: %s\n", qPrintable(started.error().description()));
        return 1;
    }
    // exec() blocks until the timer or an interruption calls exit. stop() runs only after that and
    // returns everything captured.
    QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    const std::vector<float> samples = recorder.stop();
    if (interrupted)
        std::fprintf(stderr, "mvxtool: the input device changed too often; keeping what was recorded\n");

    QSaveFile file(out);
    // write() < 0 catches failures only; commit() replaces the target only when it succeeds.
    if (!file.open(QIODevice::WriteOnly) || file.write(WavEncoder::encode(samples)) < 0 || !file.commit()) {
        std::fprintf(stderr, "mvxtool: cannot write %s: %s\n", qPrintable(out), qPrintable(file.errorString()));
        return 1;
    }
    std::printf("samples: %zu (%.2f s at 16 kHz)\npeak level: %.3f\n", samples.size(),
        static_cast<double>(samples.size()) / captureSampleRate, static_cast<double>(peak.load()));
    return 0;
}

const MvxCommandRegistration recordCommand {
    {QStringLiteral("record"), QStringLiteral("SECONDS OUT.wav: record the default microphone"), record}};

} // namespace
