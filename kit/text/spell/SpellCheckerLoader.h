#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AmharicSpellChecker;

// Loads the spell checker at most once: the first caller starts the load on a low-priority
// worker, every caller (at once or later) awaits that same load and gets the same checker, or
// nothing after a failure, which is never retried.
class SpellCheckerLoader {
public:
    // Finds the folder with the resources; an empty path means there is none.
    using Locator = std::function<QString()>;

    explicit SpellCheckerLoader(Locator locate);

    QCoro::Task<std::shared_ptr<const AmharicSpellChecker>> checker();

private:
    Locator m_locate;
    std::mutex m_mutex;
    std::optional<QFuture<std::shared_ptr<const AmharicSpellChecker>>> m_load;
};
