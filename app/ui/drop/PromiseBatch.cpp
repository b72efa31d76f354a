/*
 * Counts reports against the number of names promised and builds the outcome from the positions
 * kept on the first finish; later finishes return nothing.
 */
#include "app/ui/drop/PromiseBatch.h"

PromiseBatch::PromiseBatch(QStringList names)
    : expectedCount(int(names.size()))
    , expectedNames(std::move(names))
{
}

bool PromiseBatch::receive(int index, const std::optional<QUrl>& url)
{
    // Failed reports count too, so a batch whose fetches all fail still completes.
    ++receivedCount;
    if (url) {
        urls.append(*url);
        // The promise is kept also when the server named the file otherwise.
        promisesSeen.insert(index);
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
    // Missing names keep promise order: with names a, b, c and only position 1 kept, missing is a,
    // c.
    for (int i = 0; i < int(expectedNames.size()); ++i)
        if (!promisesSeen.contains(i))
            outcome.missing.append(expectedNames[i]);
    outcome.timedOut = byTimeLimit && !outcome.missing.isEmpty();
    return outcome;
}
