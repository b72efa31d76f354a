/*
 * Each popover test gets a fresh AppState over the fixture's fake platform, a FakeRecorder and a
 * new history, with the interface in English. TearDown destroys the state before resetting the
 * language. storeRemaining writes a quota snapshot straight into the shared store and has the
 * quota model reload it.
 */
#include "PopoverFixture.h"

#include "app/core/QuotaModel.h"
#include "app/history/TranscriptionHistory.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"

void PopoverTest::SetUp()
{
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    // The fixture now owns the platform and hands AppState only a raw pointer, so the platform
    // must outlive the state.
    platform = std::move(fakes.platform);
    AppState::Collaborators c;
    c.platform = platform.get();
    c.recorder = std::make_unique<FakeRecorder>();
    c.history = std::make_unique<TranscriptionHistory>();
    c.observeWake = false;
    c.relaunch = [] { return false; };
    state = std::make_unique<AppState>(std::move(c));
}

void PopoverTest::TearDown()
{
    // The state goes first, while the platform it points to still exists.
    state.reset();
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
}

void PopoverTest::storeRemaining(qint64 remaining, const QDateTime& at)
{
    // Written directly: the merge rule would keep a lower balance stored moments before.
    SettingsStore& store = SharedStore::store();
    // With a 3600 s limit, `remaining` is read against a one-hour plan.
    store.setString(SharedStore::Key::quotaTier.key(), QStringLiteral("beta"));
    store.setInt(SharedStore::Key::quotaLimitSeconds.key(), 3600);
    store.setInt(SharedStore::Key::quotaRemainingSeconds.key(), remaining);
    store.setDate(SharedStore::Key::quotaUpdatedAt.key(), at);
    // The model picks up the new keys only when it reloads.
    state->quota().reload();
}
