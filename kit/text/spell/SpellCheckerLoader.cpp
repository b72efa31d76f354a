#include "kit/text/spell/SpellCheckerLoader.h"

#include "kit/log/Log.h"
#include "kit/text/spell/AmharicSpellChecker.h"

#include <QCoroFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// Loading is background work the user never waits for directly: keep it off the shared pool
// and below the interface's priority.
QThreadPool* utilityPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool; // lives until the process ends, like the checker it loads
        p->setMaxThreadCount(1);
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    return pool;
}

std::shared_ptr<const AmharicSpellChecker> loadFrom(const SpellCheckerLoader::Locator& locate)
{
    const QString dir = locate();
    if (dir.isEmpty()) {
        qCInfo(lcMeravox) << "Spelling resources not found; spelling review is off";
        return nullptr;
    }
    auto loaded = AmharicSpellChecker::load(dir);
    if (!loaded) {
        qCInfo(lcMeravox).noquote() << loaded.error().description() << "; spelling review is off";
        return nullptr;
    }
    return std::move(loaded).value();
}

} // namespace

SpellCheckerLoader::SpellCheckerLoader(Locator locate)
    : m_locate(std::move(locate))
{
}

QCoro::Task<std::shared_ptr<const AmharicSpellChecker>> SpellCheckerLoader::checker()
{
    QFuture<std::shared_ptr<const AmharicSpellChecker>> load;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_load)
            m_load = QtConcurrent::run(utilityPool(), [locate = m_locate] { return loadFrom(locate); });
        load = *m_load;
    }
    co_return co_await load;
}
