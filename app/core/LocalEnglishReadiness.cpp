/*
 * Decides whether on-device English can run and keeps its state current. A four-hour timer, and a
 * logind wake signal if one is installed, call refresh(), which prepares the model through
 * ensure() when the settings may use it. ensure() lets one preparation run at a time and shares
 * its result with every caller. prepare() installs the model and probes it, once more if the
 * engine is late. When the probe fails on a computer where it once succeeded, the process restarts
 * itself instead of only reporting a failure.
 */
#include "app/core/LocalEnglishReadiness.h"

#include "app/english/LocalEnglishTranscriber.h"
#include "app/english/LocalError.h"
#include "kit/log/Log.h"
#include "kit/store/SharedStore.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDBusConnection>
#include <QDateTime>
#include <QPointer>
#include <QProcess>
#include <QPromise>

#include <cmath>
#include <memory>

namespace {

// Waits until this process has ended, then runs our own executable again.
bool relaunchThisProgram()
{
    // The shell polls with kill -0 every 0.2 s while this pid exists, then execs "$0", which is
    // the application path passed as the argument after the script.
    const QString script = QStringLiteral("while /bin/kill -0 %1 2>/dev/null; do /bin/sleep 0.2; done; exec \"$0\"")
                               .arg(QCoreApplication::applicationPid());
    QProcess helper;
    helper.setProgram(QStringLiteral("/bin/sh"));
    helper.setArguments({QStringLiteral("-c"), script, QCoreApplication::applicationFilePath()});
    if (!helper.startDetached()) {
        qCInfo(lcMeravox).noquote() << "self-heal relauncher failed to spawn:" << helper.errorString();
        return false;
    }
    // 1.5 s becomes 1500 ms. Quitting after the helper has started lets its loop see this process
    // end.
    QTimer::singleShot(std::chrono::milliseconds(std::llround(LocalEnglishReadiness::relaunchDelaySeconds * 1000)),
        QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    return true;
}

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace

LocalEnglishReadiness::LocalEnglishReadiness(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_transcriber(collaborators.transcriber)
    , m_relaunch(std::move(collaborators.relaunch))
    , m_dictating(std::move(collaborators.dictating))
    , m_probeLimit(collaborators.probeLimit)
    , m_stuckLimit(collaborators.stuckLimit)
{
    // Absent collaborators get the defaults: the shared transcriber, the shell relauncher, and
    // "never dictating".
    if (m_transcriber == nullptr)
        m_transcriber = &LocalEnglishTranscriber::shared();
    if (!m_relaunch)
        m_relaunch = relaunchThisProgram;
    if (!m_dictating)
        m_dictating = [] { return false; };
    // 14,400 s is 14,400,000 ms, four hours. A very coarse timer only needs to be accurate to
    // about a second.
    m_healthTimer.setInterval(std::chrono::milliseconds(std::llround(healthCheckSeconds * 1000)));
    m_healthTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_healthTimer, &QTimer::timeout, this, &LocalEnglishReadiness::refresh);
    m_healthTimer.start();
    if (collaborators.observeWake)
        installWakeObserver();
}

void LocalEnglishReadiness::setState(LocalEnglishState state)
{
    // An equal state emits nothing. Two failures with different reasons are not equal, so the new
    // text is still shown.
    if (m_state == state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

bool LocalEnglishReadiness::transcriberAvailable() const
{
    return m_transcriber->assetStatus() != LocalEnglishTranscriber::AssetStatus::unsupported;
}

void LocalEnglishReadiness::installWakeObserver()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus there is no wake check, and only the timer triggers refreshes.
    if (!bus.isConnected())
        return;
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
}

void LocalEnglishReadiness::onPrepareForSleep(bool sleeping)
{
    // logind sends true before a suspend and false after the resume, so only the wake triggers a
    // check.
    if (!sleeping)
        refresh();
}

void LocalEnglishReadiness::refresh()
{
    if (!transcriberAvailable()) {
        setState(LocalEnglishState::unsupported());
        return;
    }
    const DictationLanguage language = SharedStore::dictationLanguage();
    // The model is needed for English only, or for Amharic + English with fast English first
    // turned on.
    const bool needed = language == DictationLanguage::english
        || (language == DictationLanguage::amharicEnglish && SharedStore::value(SharedStore::Key::fastEnglishFirst));
    [](QPointer<LocalEnglishReadiness> self, bool needed) -> QCoro::Task<> {
        if (!self)
            co_return;
        // A model that is already installed is checked even when the settings don't use it.
        if (needed || self->m_transcriber->assetStatus() == LocalEnglishTranscriber::AssetStatus::installed)
            co_await self->ensure();
    }(this, needed);
}

QCoro::Task<bool> LocalEnglishReadiness::ensure(std::function<void(double)> progress)
{
    if (!transcriberAvailable()) {
        setState(LocalEnglishState::unsupported());
        co_return false;
    }
    // A caller during a preparation awaits the same future and gets that preparation's result,
    // instead of starting a second install and probe.
    if (m_prepare)
        co_return co_await QFuture<bool>(*m_prepare);
    // A ready state stays ready while it is checked again, so views don't flash "preparing".
    if (m_state.kind != LocalEnglishState::Kind::ready)
        setState(LocalEnglishState::preparing());

    QPointer<LocalEnglishReadiness> self(this);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    m_prepare = promise->future();
    const bool ready = co_await prepare(std::move(progress));
    promise->addResult(ready);
    promise->finish();
    // The object may have been destroyed during prepare(). The promise is finished first, so
    // callers that joined it still get their result.
    if (self)
        self->m_prepare.reset();
    co_return ready;
}

QCoro::Task<bool> LocalEnglishReadiness::prepare(std::function<void(double)> progress)
{
    QPointer<LocalEnglishReadiness> self(this);
    LocalEnglishTranscriber& transcriber = *m_transcriber;
    std::optional<QString> keptError;
    // An install error does not stop the probe. It becomes the failure reason only when the probe
    // does not report ready.
    if (const auto locale = transcriber.resolveLocale()) {
        if (auto installed = transcriber.installModel(*locale); !installed) {
            keptError = installed.error().description();
        } else {
            if (progress)
                progress(1.0);
        }
    } else {
        keptError = LocalError {LocalError::Kind::unsupportedLocale}.description();
    }
    if (keptError)
        qCInfo(lcMeravox).noquote() << "on-device English install failed:" << *keptError;

    using Outcome = LocalEnglishTranscriber::ProbeOutcome;
    // self is checked after each await, because the object may be gone when the probe returns.
    Outcome outcome = co_await transcriber.probe(m_probeLimit);
    if (!self)
        co_return false;
    if (outcome == Outcome::hung) {
        // A loaded machine (a wake, a build) can make the first answer late. The engine runs one
        // utterance at a time, so a second probe gets its turn only once the first has come back:
        // when it too gets no answer, the engine is stuck.
        qCInfo(lcMeravox) << "on-device English probe got no answer in time; probing again";
        outcome = co_await transcriber.probe(m_stuckLimit);
        if (!self)
            co_return false;
    }
    if (outcome == Outcome::ready) {
        setState(LocalEnglishState::ready());
        SharedStore::setValue(SharedStore::Key::englishWasReady, true);
        qCInfo(lcMeravox) << "on-device English prepare finished, ready=true";
        co_return true;
    }

    // A self-heal needs all four: a hung or failed probe, an earlier success stored as
    // englishWasReady, more than 1800 s since the last heal, and no dictation under way. Example:
    // last heal at 1000 and now 2500 gives 1500 s, so no relaunch; at 2900 it relaunches.
    const bool wasReady = SharedStore::value(SharedStore::Key::englishWasReady);
    const double lastHeal = SharedStore::value(SharedStore::Key::englishSelfHealAt);
    // Only a stuck or failing engine in this process is mended by a new process.
    const bool newProcessHelps = outcome == Outcome::hung || outcome == Outcome::failed;
    if (newProcessHelps && wasReady && nowSeconds() - lastHeal > selfHealSpacingSeconds && !m_dictating()) {
        setState(LocalEnglishState::failed(
            tr("The system speech service got stuck. Meravox is restarting itself to fix it…")));
        qCInfo(lcMeravox) << "on-device English wedged on a computer where it worked before — self-heal relaunch";
        selfHealRelaunch();
        co_return false;
    }
    // The install error, if there was one, is the better reason. Otherwise the model installed but
    // the probe failed.
    const QString reason
        = keptError.value_or(tr("The model installed but didn't become ready. Quit and reopen Meravox."));
    setState(LocalEnglishState::failed(reason));
    qCInfo(lcMeravox).noquote() << QStringLiteral("on-device English prepare finished, ready=false (%1)")
                                       .arg(keptError.value_or(QStringLiteral("probe failed with no install error")));
    co_return false;
}

void LocalEnglishReadiness::selfHealRelaunch()
{
    // The time is stored before relaunching, so a new process that meets the same failure within
    // 1800 s reports it instead of restarting again.
    SharedStore::setValue(SharedStore::Key::englishSelfHealAt, nowSeconds());
    m_relaunch();
}

void LocalEnglishReadiness::scheduleRetryRefresh()
{
    [](QPointer<LocalEnglishReadiness> self) -> QCoro::Task<> {
        // 30 s becomes 30,000 ms. The QPointer drops the refresh if the object is destroyed during
        // the sleep.
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::llround(retryRefreshSeconds * 1000)));
        if (self)
            self->refresh();
    }(this);
}

QString LocalEnglishReadiness::modelNotReadyMessage() const
{
    // A failure with a reason gets its own text. Any other state gets the general "not ready yet"
    // text.
    if (m_state.kind == LocalEnglishState::Kind::failed && !m_state.reason.isEmpty())
        return tr("The on-device English model isn't ready (%1). Retry it in Settings, or switch to \"Amharic + "
                  "English\".")
            .arg(m_state.reason);
    return tr("\"English only\" runs entirely on this computer, and the model isn't ready yet. Download it in "
              "Settings, or switch to \"Amharic + English\".");
}
