// Keeps changing a large history until it is killed, so a test can stop it in the middle of a save.
// With "add N TAG" it records N entries ("TAG 1" …) one save at a time and exits, as a
// `meravox transcribe` run beside others would.
#include "app/history/TranscriptionHistory.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (argc == 5 && QByteArray(argv[2]) == "add") {
        TranscriptionHistory history(path);
        const int count = QByteArray(argv[3]).toInt();
        for (int i = 1; i <= count; ++i) {
            history.record(QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(argv[4])).arg(i), std::nullopt, 1);
            history.saved().waitForFinished();
        }
        return history.saveError() ? 1 : 0;
    }
    const QString text = QStringLiteral("ሰላም dictated words ").repeated(40);
    if (!QFile::exists(path)) {
        QList<TranscriptionEntry> start;
        for (int i = 0; i < TranscriptionHistory::maxEntries; ++i)
            start.append(TranscriptionEntry::make(text, 3, TranscriptionEntry::Lane::cloud, std::nullopt));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 3;
        file.write(*TranscriptionEntry::encodeList(start));
        if (!file.commit())
            return 3;
    }
    TranscriptionHistory history(path);
    history.record(text, TranscriptionEntry::Lane::cloud, 3);
    history.saved().waitForFinished();
    std::printf("saving %lld\n", static_cast<long long>(history.transcriptions().size()));
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        history.record(text + QString::number(i), TranscriptionEntry::Lane::cloud, 3);
        if (i % 4 == 0)
            history.saved().waitForFinished();
    }
}
