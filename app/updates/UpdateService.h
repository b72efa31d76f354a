#pragma once

#include "app/updates/UpdateCheck.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// The software-update service: reads the signed release feed and tells the user when a newer
// version is out. Nothing is downloaded or installed: "Download" opens the release's page.
//
// It publishes whether a check can run now (none is running), runs
// a check on request, and, while the automatic-check setting is on, at most once a day by itself:
// never at the launch of a first run, and never while the user is dictating. Main thread only.
class UpdateService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckNow READ canCheckNow NOTIFY canCheckNowChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
            setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    using CheckResult = Result<UpdateCheckResult, UpdateError>;

    struct Options {
        std::function<UpdateCheck::Source()> source = UpdateCheck::configuredSource;
        AppVersion current = UpdateCheck::currentVersion();
        std::chrono::milliseconds timeout = UpdateCheck::defaultTimeout;
        // True while a recording or its transcription is under way.
        std::function<bool()> isDictating;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // Shows a desktop notification; `page` is what its action opens (empty: no action).
        std::function<void(const QString& title, const QString& body, const QUrl& page)> notify;
        // How often the automatic check asks itself whether a check is due, and how long after a
        // (not first) launch it first asks.
        std::chrono::milliseconds tickInterval = std::chrono::minutes(15);
        std::chrono::milliseconds launchDelay = std::chrono::minutes(1);
    };

    static constexpr auto automaticInterval = std::chrono::hours(24);

    explicit UpdateService(Options options, QObject* parent = nullptr);
    ~UpdateService() override;

    // Starts the automatic checks. `firstRun`: this launch is the first (setup not finished), so
    // the launch itself checks nothing.
    void startUpdater(bool firstRun);

    bool canCheckNow() const { return !m_checking; }
    bool isChecking() const { return m_checking; }
    // A feed address and a key exist (built in or set). Without them the automatic check never
    // runs, and a user's check says that updates are not set up.
    bool isConfigured() const;
    // A user-initiated check: runs unless one is running; its outcome is always told (a newer
    // version, "up to date", or the error).
    QCoro::Task<> checkForUpdates();
    // The same, without waiting: for menu items and buttons.
    void requestCheck();

    // The outcome of the last check this run, if any.
    const std::optional<CheckResult>& lastResult() const { return m_lastResult; }
    // The newer release the last successful check found.
    std::optional<UpdateRelease> announcedRelease() const;
    // Opens the announced release's page in the browser; false when there is none.
    bool openReleasePage() const;

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);
    // Configured, the setting is on, no check is running, the last one is a day old (or none;
    // an hour after a failure), and the user is not dictating.
    bool isAutomaticCheckDue() const;
    // Runs the automatic check if it is due; true when one ran.
    QCoro::Task<bool> checkIfDue();

signals:
    void canCheckNowChanged(bool canCheckNow);
    void checkStarted();
    void checkFinished();
    void announcedReleaseChanged();
    void automaticallyChecksForUpdatesChanged(bool enabled);

private:
    enum class Origin { user, automatic };
    QCoro::Task<> check(Origin origin);
    void setChecking(bool checking);
    void tell(Origin origin);

    Options m_options;
    QTimer m_tick;
    bool m_checking = false;
    std::optional<CheckResult> m_lastResult;
};
