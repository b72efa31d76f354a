#include "ui/drop/PromiseBatch.h"

PromiseBatch::PromiseBatch(QStringList names)
    : expectedCount(int(names.size()))
    , expectedNames(std::move(names))
{
}

bool PromiseBatch::receive(const QString& expectedName, const std::optional<QUrl>& url)
{
    ++receivedCount;
    if (url) {
        urls.append(*url);
        // The promised name, also when the server named the file otherwise.
        namesSeen.insert(expectedName);
    }
    return receivedCount >= expectedCount;
}

std::optional<PromiseBatch::Outcome> PromiseBatch::finish(bool byTimeLimit)
{
    if (delivered)
        return std::nullopt;
    delivered = true;
    Outcome outcome;
    outcome.urls = urls;
    for (const QString& name : std::as_const(expectedNames))
        if (!namesSeen.contains(name))
            outcome.missing.append(name);
    outcome.timedOut = byTimeLimit && !outcome.missing.isEmpty();
    return outcome;
}
