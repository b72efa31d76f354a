#pragma once

#include "app/core/LocalEnglishState.h"
#include "app/core/RecordingCeiling.h"
#include "app/history/TranscriptionEntry.h"
#include "app/platform/RunningApplication.h"
#include "cloud/CloudError.h"
#include "cloud/ProxyService.h"
#include "kit/core/Result.h"
#include "kit/store/DictationLanguage.h"
#include "kit/store/KitEnums.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AuthService;
class FileJobQueue;
class LocalEnglishReadiness;
class LocalEnglishTranscriber;
class QuotaModel;
class Recorder;
class TranscriptionHistory;
struct Platform;

// The one dictation session of the process: owns a dictation from the shortcut to the delivered
// text, picks the engine and publishes the state the windows render. The quota, on-device
// English readiness and file jobs are its parts. Settings live in the shared store: views bind
// the keys themselves, and the session reads them where it decides. Main thread only.
class AppState : public QObject {
    Q_OBJECT

public:
    struct AppStatus {
        enum class Kind { idle, recording, transcribing, error };
        Kind kind = Kind::idle;
        // error: the user's text, already in the interface language.
        QString message;

        static AppStatus idle() { return {}; }
        static AppStatus recording() { return {Kind::recording, {}}; }
        static AppStatus transcribing() { return {Kind::transcribing, {}}; }
        static AppStatus error(QString message) { return {Kind::error, std::move(message)}; }
        bool isError() const { return kind == Kind::error; }
        bool operator==(const AppStatus&) const = default;
    };

    // How the last transcript reached the user.
    enum class Delivery { none, pasted, copiedOnly, shownInWindow, copiedFromFile };
    Q_ENUM(Delivery)

    using DictationLanguage = ::DictationLanguage;
    using LocalEnglishState = ::LocalEnglishState;

    // Whether a file job should transcribe only the part the allowance covers.
    struct FilePrompt {
        QString fileName;
        double fileSeconds = 0;
        double allowedSeconds = 0;
        bool operator==(const FilePrompt&) const = default;
    };

    enum class FileDropSource { menuBar, window };
    Q_ENUM(FileDropSource)

    // The backend calls the session makes; ProxyService unless a test says otherwise.
    struct Cloud {
        std::function<QCoro::Task<Result<QString, CloudError>>(std::vector<float>, bool)> transcribe;
        std::function<QCoro::Task<QString>(QString)> correct;
        std::function<QCoro::Task<bool>()> probeQuota;
        std::function<QCoro::Task<>(bool, QString)> recordConsent;
        std::function<QCoro::Task<>(std::vector<float>, QString, std::optional<QString>, double)> submitContribution;
        std::function<QCoro::Task<>(ProxyService::PerformanceReport)> reportPerformance;

        static Cloud proxyService();
    };

    struct Collaborators {
        // Not owned; outlives the session.
        Platform* platform = nullptr;
        // Owned. Nothing: the microphone through AudioRecorder.
        std::unique_ptr<Recorder> recorder;
        // Owned. Nothing: the history file in the data folder.
        std::unique_ptr<TranscriptionHistory> history;
        // Not owned. Nothing: the shared transcriber.
        LocalEnglishTranscriber* englishTranscriber = nullptr;
        Cloud cloud = Cloud::proxyService();
        // Starts a copy of this program once this process has ended and then ends it; false when
        // the helper could not start. Nothing: the shell loop that execs our own executable.
        std::function<bool()> relaunch;
        // Whether to watch logind for the end of a suspend.
        bool observeWake = true;
        // Not owned; outlives the session. Its account is followed for the quota. Nothing: not followed.
        AuthService* accountService = nullptr;
        // The on-device English readiness probe's limits (LocalEnglishReadiness::Collaborators).
        std::chrono::milliseconds englishProbeLimit = std::chrono::seconds(10);
        std::chrono::milliseconds englishStuckLimit = std::chrono::seconds(30);
    };

    explicit AppState(Collaborators collaborators, QObject* parent = nullptr);
    ~AppState() override;

    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(AppState::AppStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString lastTranscript READ lastTranscript NOTIFY lastTranscriptChanged)
    Q_PROPERTY(QList<TranscriptionEntry> transcriptions READ transcriptions NOTIFY transcriptionsChanged)
    Q_PROPERTY(AppState::Delivery lastDelivery READ lastDelivery NOTIFY lastDeliveryChanged)
    Q_PROPERTY(
        std::optional<RecordingCeiling::Reason> stoppedAtCeiling READ stoppedAtCeiling NOTIFY stoppedAtCeilingChanged)
    Q_PROPERTY(std::optional<QString> quotaTier READ quotaTier NOTIFY quotaChanged)
    Q_PROPERTY(std::optional<qint64> quotaLimitSeconds READ quotaLimitSeconds NOTIFY quotaChanged)
    Q_PROPERTY(std::optional<qint64> quotaRemainingSeconds READ quotaRemainingSeconds NOTIFY quotaChanged)
    Q_PROPERTY(qint64 quotaCreditSeconds READ quotaCreditSeconds NOTIFY quotaChanged)
    Q_PROPERTY(bool bestQualityAllowed READ bestQualityAllowed NOTIFY quotaChanged)
    Q_PROPERTY(LocalEnglishState localEnglishState READ localEnglishState NOTIFY localEnglishStateChanged)
    Q_PROPERTY(bool fileJobActive READ fileJobActive NOTIFY fileJobActiveChanged)
    Q_PROPERTY(
        std::optional<AppState::FilePrompt> pendingFilePrompt READ pendingFilePrompt NOTIFY pendingFilePromptChanged)
    Q_PROPERTY(std::optional<QString> fileNote READ fileNote NOTIFY fileNoteChanged)
    // Why the global shortcut does not work, and the way out; nothing while it works.
    Q_PROPERTY(std::optional<QString> shortcutNotice READ shortcutNotice NOTIFY shortcutNoticeChanged)
    Q_PROPERTY(std::optional<AppState::FileDropSource> fileDropTargeted READ fileDropTargeted WRITE setFileDropTargeted
            NOTIFY fileDropTargetedChanged)

    bool isRecording() const { return m_isRecording; }
    AppStatus status() const { return m_status; }
    QString lastTranscript() const { return m_lastTranscript; }
    QList<TranscriptionEntry> transcriptions() const;
    Delivery lastDelivery() const { return m_lastDelivery; }
    std::optional<RecordingCeiling::Reason> stoppedAtCeiling() const { return m_stoppedAtCeiling; }
    std::optional<QString> quotaTier() const;
    std::optional<qint64> quotaLimitSeconds() const;
    std::optional<qint64> quotaRemainingSeconds() const;
    qint64 quotaCreditSeconds() const;
    bool bestQualityAllowed() const;
    LocalEnglishState localEnglishState() const;
    bool fileJobActive() const { return m_fileJobActive; }
    std::optional<FilePrompt> pendingFilePrompt() const { return m_pendingFilePrompt; }
    std::optional<QString> fileNote() const { return m_fileNote; }
    std::optional<QString> shortcutNotice() const { return m_shortcutNotice; }
    std::optional<FileDropSource> fileDropTargeted() const { return m_fileDropTargeted; }

    void setFileDropTargeted(std::optional<FileDropSource> source);

    // The session's parts, for the views that bind to them.
    QuotaModel& quota() const { return *m_quota; }
    LocalEnglishReadiness& englishReadiness() const { return *m_english; }
    FileJobQueue& fileJobs() const { return *m_fileJobs; }

    // Remaining + credit seconds; nothing when today's remaining balance is unknown.
    std::optional<qint64> availableSeconds() const;
    bool isOutOfQuota() const;
    // Copies the stored quota snapshot.
    void reloadQuota();

    // Dictation.
    void start(bool insert);
    void stopAndTranscribe();
    void discard();
    // stop when recording, else start: the shortcut, the popover's and the window's buttons.
    void toggle(bool insert);
    // The delivered text, or nothing when no text was produced; status ends idle or error.
    QCoro::Task<std::optional<QString>> transcribeAndDeliver(std::vector<float> samples, bool insert, bool contribute,
        bool allowEnglishFirst, double duration, double stoppedAt);
    // The user's text for a failed cloud call.
    QString userMessage(const CloudError& error) const;
    QString userMessage(const ProxyError& error) const;
    // The limitReached text for the current snapshot.
    QString limitReachedMessage() const;

    // On-device English readiness.
    void refreshLocalEnglishReadiness();
    QCoro::Task<bool> ensureLocalEnglish(std::function<void(double)> progress = {});
    QString modelNotReadyMessage() const;
    // Account changes: probe the quota, then reload it.
    void refreshQuotaAfterAccountChange();

    // History.
    void deleteHistoryEntry(const QUuid& id);
    void clearHistory();

    // File jobs (FileJobQueue).
    bool acceptsFiles() const;
    void transcribeFiles(const QList<QUrl>& urls, FileDropSource source);
    // The user's answer to pendingFilePrompt; closing the popover answers false.
    void answerFilePrompt(bool accept);
    // Files promised by another application that never arrived.
    void filePromiseFailed(const QStringList& names);

    Platform& platform() const { return *m_platform; }
    Recorder& recorder() const { return *m_recorder; }
    TranscriptionHistory& history() const { return *m_history; }
    const Cloud& cloud() const { return m_cloud; }
    std::optional<RunningApplication> pasteTargetApp() const { return m_pasteTargetApp; }
    std::optional<RunningApplication> lastExternalApp() const { return m_lastExternalApp; }
    std::optional<RecordingCeiling::Allowance> armedCeiling() const { return m_armedCeiling; }

    // Display name in the interface language.
    static QString displayName(DictationLanguage language) { return ::displayName(language); }

    // For the session's own parts (routing, file jobs): published state that is not a setting.
    void setStatus(AppStatus status);
    void setLastTranscript(const QString& text);
    void setLastDelivery(Delivery delivery);
    void setStoppedAtCeiling(std::optional<RecordingCeiling::Reason> reason);
    void setLocalEnglishState(LocalEnglishState state);
    void setFileJobActive(bool active);
    void setPendingFilePrompt(std::optional<FilePrompt> prompt);
    void setFileNote(std::optional<QString> note);
    void setShortcutNotice(std::optional<QString> notice);

    // The file whose transcript is being produced; stamped on its history entry.
    std::optional<QString> pendingSourceFileName;

signals:
    void isRecordingChanged();
    void statusChanged();
    void lastTranscriptChanged();
    void transcriptionsChanged();
    void lastDeliveryChanged();
    void stoppedAtCeilingChanged();
    void quotaChanged();
    void localEnglishStateChanged();
    void fileJobActiveChanged();
    void pendingFilePromptChanged();
    void fileNoteChanged();
    void shortcutNoticeChanged();
    void fileDropTargetedChanged();
    // After each file job; text is empty when the job produced none (see status).
    void fileJobFinished(const QUrl& url, const QString& text);
    // The session wants the popover in front: a file prompt waits, or a tray file job ended.
    void popoverRequested();

private:
    void setIsRecording(bool recording);
    void startCeilingTimer(RecordingCeiling::Reason reason, double seconds);
    void cancelCeilingTimer();
    QCoro::Task<> runCeilingTimer(RecordingCeiling::Reason reason, double seconds, quint64 generation);
    bool isThisApplication(const std::optional<RunningApplication>& application) const;
    bool isDictating() const;
    bool englishFirstPossible() const;
    QCoro::Task<> deliverToUser(QString text, bool insert);
    void sendPerformanceReport(bool fromFile, const QString& mode, const QString& outcome, double duration,
        double stoppedAt, std::optional<qint64> transcribeMs = {}, std::optional<qint64> correctMs = {},
        std::optional<qint64> deliveryMs = {});
    QCoro::Task<std::optional<QString>> transcribeWithCloud(
        std::vector<float> samples, bool insert, bool contribute, double duration, double stoppedAt, bool fromFile);
    QCoro::Task<std::optional<QString>> englishOnlyRoute(
        std::vector<float> samples, bool insert, double duration, double stoppedAt, bool fromFile);
    QCoro::Task<std::optional<QString>> englishFirstAttempt(
        std::vector<float> samples, bool insert, double duration, double stoppedAt, bool fromFile);
    QCoro::Task<QString> deliverOnDeviceText(QString text, bool insert, double duration);

    bool m_isRecording = false;
    AppStatus m_status;
    QString m_lastTranscript;
    Delivery m_lastDelivery = Delivery::none;
    std::optional<RecordingCeiling::Reason> m_stoppedAtCeiling;
    bool m_fileJobActive = false;
    std::optional<FilePrompt> m_pendingFilePrompt;
    std::optional<QString> m_fileNote;
    std::optional<QString> m_shortcutNotice;
    std::optional<FileDropSource> m_fileDropTargeted;

    Platform* m_platform = nullptr;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<TranscriptionHistory> m_history;
    Cloud m_cloud;
    QuotaModel* m_quota = nullptr;
    LocalEnglishReadiness* m_english = nullptr;
    FileJobQueue* m_fileJobs = nullptr;

    std::optional<RunningApplication> m_pasteTargetApp;
    std::optional<RunningApplication> m_lastExternalApp;
    bool m_insertOnFinish = true;
    // Bumped to cancel the running ceiling timer.
    quint64 m_ceilingGeneration = 0;
    // The running ceiling timer's sleep, woken early on cancellation.
    QPointer<QTimer> m_ceilingTimer;
    // What the running ceiling timer will stop the recording at.
    std::optional<RecordingCeiling::Allowance> m_armedCeiling;
};

Q_DECLARE_METATYPE(AppState::AppStatus)
Q_DECLARE_METATYPE(AppState::FilePrompt)
