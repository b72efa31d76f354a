#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The files of one drop that other applications only promised (links to fetch). Every promised
// file reports once, arrived or failed; the batch finishes when all have reported or when the
// time limit runs out, whichever comes first, and only the first finish counts. Main thread only:
// downloads report through the event loop, so no lock is needed.
class PromiseBatch {
public:
    explicit PromiseBatch(QStringList expectedNames);

    // The promised file at `index` (in expectedNames) arrived as `url`, or failed (nothing). True
    // when this was the last report. By position, not by name: two links may promise one name.
    bool receive(int index, const std::optional<QUrl>& url);

    struct Outcome {
        QList<QUrl> urls;
        // Promised names that never arrived, in the order promised.
        QStringList missing;
        // Only when the time limit ended the batch while something was missing.
        bool timedOut = false;
    };
    // Nothing when the batch had already finished.
    std::optional<Outcome> finish(bool byTimeLimit);

    // Fields in declaration order.
    int expectedCount = 0;
    QStringList expectedNames;
    int receivedCount = 0;
    QList<QUrl> urls;
    // Positions in expectedNames of the promises kept.
    QSet<int> promisesSeen;
    bool delivered = false;
};
