/*
 * Runs update checks, records when they succeeded or failed, and tells the user what they found. A
 * timer and a launch delay call `checkIfDue`, which runs an automatic check only when
 * `isAutomaticCheckDue` allows it. A user's request goes to `check` directly. `check` marks the
 * service busy and awaits `UpdateCheck::run`. It then stores the outcome's time, keeps the result,
 * and lets `tell` choose a notification before clearing the busy flag. The local store keeps the
 * last check, the last failure and the last announced version across runs.
 */
#include "app/updates/UpdateService.h"

#include "app/updates/UpdateNotification.h"
#include "kit/log/Log.h"
#include "kit/store/SharedStore.h"

#include <QDesktopServices>
#include <QPointer>

namespace {

// After a failed automatic check the next try waits this long, not a whole day.
constexpr auto retryAfterFailure = std::chrono::hours(1);

} // namespace

UpdateService::UpdateService(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Without a given notifier, desktop notifications are used, so `notify` is never empty when
    // `tell` calls it.
    if (!m_options.notify)
        m_options.notify = UpdateNotification::show;
    // A very coarse timer is enough for a tick measured in minutes.
    m_tick.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_tick, &QTimer::timeout, this, [this] { checkIfDue(); });
}

UpdateService::~UpdateService() = default;

void UpdateService::startUpdater(bool firstRun)
{
    // The tick starts on every launch, first runs included; only the check a short delay after
    // launch is skipped on a first run.
    m_tick.start(m_options.tickInterval);
    if (!firstRun) {
        QTimer::singleShot(m_options.launchDelay, this, [this] { checkIfDue(); });
    }
}

bool UpdateService::isConfigured() const
{
    const UpdateCheck::Source source = m_options.source();
    // Only presence counts here, not whether the key is valid.
    return !source.feedURL.isEmpty() && !source.publicKey.isEmpty();
}

void UpdateService::requestCheck()
{
    // The returned task is discarded; the check runs on its own and the caller never waits for it.
    checkForUpdates();
}

QCoro::Task<> UpdateService::checkForUpdates()
{
    // A request made while a check runs is dropped, not queued.
    if (!canCheckNow())
        co_return;
    co_await check(Origin::user);
}

std::optional<UpdateRelease> UpdateService::announcedRelease() const
{
    // A failed last check hides an earlier announcement, since only the last result counts.
    if (!m_lastResult || !m_lastResult->ok())
        return std::nullopt;
    return m_lastResult->value().available;
}

bool UpdateService::openReleasePage() const
{
    const auto release = announcedRelease();
    return release && QDesktopServices::openUrl(release->page);
}

bool UpdateService::automaticallyChecksForUpdates() const
{
    // An unset value counts as on.
    return SharedStore::store().boolValue(SharedStore::Key::autoUpdateCheck.key()).value_or(true);
}

void UpdateService::setAutomaticallyChecksForUpdates(bool enabled)
{
    // Setting the current value again stores and emits nothing.
    if (enabled == automaticallyChecksForUpdates())
        return;
    SharedStore::store().setBool(SharedStore::Key::autoUpdateCheck.key(), enabled);
    emit automaticallyChecksForUpdatesChanged(enabled);
}

bool UpdateService::isAutomaticCheckDue() const
{
    if (!automaticallyChecksForUpdates() || !canCheckNow() || !isConfigured())
        return false;
    // An empty `isDictating` means dictation never blocks a check.
    if (m_options.isDictating && m_options.isDictating())
        return false;
    const QDateTime now = m_options.now();
    SettingsStore& local = SharedStore::localStore();
    const auto last = local.dateValue(SharedStore::Key::lastUpdateCheckAt.key());
    // A clock set back makes the stored date lie in the future: that is not "checked today".
    if (last && *last <= now && last->msecsTo(now) < std::chrono::milliseconds(automaticInterval).count())
        return false;
    const auto failed = local.dateValue(SharedStore::Key::lastUpdateFailureAt.key());
    // Say a failure was recorded at 12:00. The check is due again at 13:00, provided the last
    // success is over a day old.
    if (failed && *failed <= now && failed->msecsTo(now) < std::chrono::milliseconds(retryAfterFailure).count())
        return false;
    return true;
}

QCoro::Task<bool> UpdateService::checkIfDue()
{
    if (!isAutomaticCheckDue())
        co_return false;
    // The service may be destroyed while the check is awaited. The guarded pointer then reads
    // null, and false is returned even though a check ran.
    QPointer<UpdateService> self(this);
    co_await check(Origin::automatic);
    co_return bool(self);
}

void UpdateService::setChecking(bool checking)
{
    if (m_checking == checking)
        return;
    m_checking = checking;
    // The signal carries the new `canCheckNow`, the opposite of `checking`.
    emit canCheckNowChanged(canCheckNow());
}

QCoro::Task<> UpdateService::check(Origin origin)
{
    // If the service is destroyed during the await, the guard lets the coroutine return without
    // touching members.
    QPointer<UpdateService> self(this);
    setChecking(true);
    emit checkStarted();
    // Taken before the run, so the announcement after it can be compared.
    const auto before = announcedRelease();
    CheckResult result = co_await UpdateCheck::run(m_options.source(), m_options.current, m_options.timeout);
    if (!self)
        co_return;
    SettingsStore& local = SharedStore::localStore();
    // A bad or missing signature adds no log line here; every other failure is logged.
    const bool alreadyLogged = !result
        && (result.error().kind == UpdateError::Kind::badSignature
            || result.error().kind == UpdateError::Kind::unsigned_);
    if (!result && !alreadyLogged)
        qCInfo(lcMeravox).noquote() << "update check failed:" << result.error().description();
    // Success clears the failure date, ending the one-hour retry wait. A notConfigured error
    // records no date, since the automatic check never runs unconfigured.
    if (result) {
        local.setDate(SharedStore::Key::lastUpdateCheckAt.key(), m_options.now());
        local.remove(SharedStore::Key::lastUpdateFailureAt.key());
    } else if (result.error().kind != UpdateError::Kind::notConfigured) {
        local.setDate(SharedStore::Key::lastUpdateFailureAt.key(), m_options.now());
    }
    // Stored before `tell`, which reads the result from `m_lastResult`.
    m_lastResult.emplace(std::move(result));
    tell(origin);
    const auto after = announcedRelease();
    // Emitted when an announcement appears or disappears, or when its version changes; a repeat
    // check finding the same version emits nothing.
    if (bool(before) != bool(after) || (before && after && before->version != after->version))
        emit announcedReleaseChanged();
    // The busy flag clears only after `tell` and the signals above, so no new check can start in
    // between.
    setChecking(false);
    emit checkFinished();
}

void UpdateService::tell(Origin origin)
{
    const CheckResult& result = *m_lastResult;
    if (!result) {
        // An automatic check fails quietly; the next one tries again.
        if (origin == Origin::user)
            m_options.notify(tr("Could not check for updates"), result.error().description(), {});
        return;
    }
    const auto& available = result->available;
    if (!available) {
        if (origin == Origin::user)
            m_options.notify(tr("Meravox is up to date"),
                tr("You have version %1, the newest.").arg(result->current.toString()), {});
        return;
    }
    SettingsStore& local = SharedStore::localStore();
    const QString version = available->version.toString();
    // A daily check announces each version once; the user asked when they chose the menu item.
    if (origin == Origin::automatic && local.stringValue(SharedStore::Key::updateAnnouncedVersion.key()) == version)
        return;
    local.setString(SharedStore::Key::updateAnnouncedVersion.key(), version);
    const QString notes = available->notes();
    m_options.notify(tr("Meravox %1 is available").arg(version),
        notes.isEmpty() ? tr("A new version of Meravox is out. Choose Download to open its page.") : notes,
        available->page);
}
