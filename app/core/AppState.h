#pragma once

#include "app/core/AppStatus.h"
#include "app/core/Delivery.h"
#include "app/core/FilePrompt.h"
#include "app/core/LocalEnglishState.h"
#include "app/core/RecordingCeiling.h"
#include "app/core/SessionPublisher.h"
#include "app/core/TranscriptionRequest.h"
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
class CeilingTimer;
class FileJobQueue;
class LocalEnglishReadiness;
class LocalEnglishTranscriber;
class QuotaModel;
class Recorder;
class TranscriptionHistory;
struct Platform;

// The one dictation session of the process: owns a dictation from the shortcut to the delivered
// text, picks the engine and publishes the state the windows render. The quota, on-device
// English readiness and file jobs are its parts, which views bind to directly; the parts write
// the published state through SessionPublisher. Settings live in the shared store: views bind the
// keys themselves, and the session reads them where it decides. Main thread only.
class AppState : public QObject, public SessionPublisher {
    Q_OBJECT

public:
    using AppStatus = ::AppStatus;
    using Delivery = ::Delivery;
    using FilePrompt = ::FilePrompt;
    using DictationLanguage = ::DictationLanguage;
    using LocalEnglishState = ::LocalEnglishState;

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
    Q_PROPERTY(AppStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString lastTranscript READ lastTranscript NOTIFY lastTranscriptChanged)
    Q_PROPERTY(QList<TranscriptionEntry> transcriptions READ transcriptions NOTIFY transcriptionsChanged)
    Q_PROPERTY(Delivery lastDelivery READ lastDelivery NOTIFY lastDeliveryChanged)
    Q_PROPERTY(
        std::optional<RecordingCeiling::Reason> stoppedAtCeiling READ stoppedAtCeiling NOTIFY stoppedAtCeilingChanged)
    Q_PROPERTY(bool fileJobActive READ fileJobActive NOTIFY fileJobActiveChanged)
    Q_PROPERTY(std::optional<FilePrompt> pendingFilePrompt READ pendingFilePrompt NOTIFY pendingFilePromptChanged)
    Q_PROPERTY(std::optional<QString> fileNote READ fileNote NOTIFY fileNoteChanged)
    // Why the global shortcut does not work, and the way out; nothing while it works.
    Q_PROPERTY(std::optional<QString> shortcutNotice READ shortcutNotice NOTIFY shortcutNoticeChanged)

    bool isRecording() const { return m_isRecording; }
    AppStatus status() const { return m_status; }
    QString lastTranscript() const { return m_lastTranscript; }
    QList<TranscriptionEntry> transcriptions() const;
    Delivery lastDelivery() const { return m_lastDelivery; }
    std::optional<RecordingCeiling::Reason> stoppedAtCeiling() const { return m_stoppedAtCeiling; }
    bool fileJobActive() const { return m_fileJobActive; }
    std::optional<FilePrompt> pendingFilePrompt() const { return m_pendingFilePrompt; }
    std::optional<QString> fileNote() const { return m_fileNote; }
    std::optional<QString> shortcutNotice() const { return m_shortcutNotice; }

    // The session's parts, for the views that bind to them.
    QuotaModel& quota() const { return *m_quota; }
    LocalEnglishReadiness& englishReadiness() const { return *m_english; }
    FileJobQueue& fileJobs() const { return *m_fileJobs; }

    // Dictation.
    void start(bool insert);
    void stopAndTranscribe();
    void discard();
    // stop when recording, else start: the shortcut, the popover's and the window's buttons.
    void toggle(bool insert);
    // The delivered text, or nothing when no text was produced; status ends idle or error.
    QCoro::Task<std::optional<QString>> transcribeAndDeliver(std::vector<float> samples, TranscriptionRequest request);
    // The user put the shown transcript away.
    void clearTranscript();

    Platform& platform() const { return *m_platform; }
    Recorder& recorder() const { return *m_recorder; }
    TranscriptionHistory& history() const { return *m_history; }
    const Cloud& cloud() const { return m_cloud; }
    std::optional<RunningApplication> pasteTargetApp() const { return m_pasteTargetApp; }
    std::optional<RunningApplication> lastExternalApp() const { return m_lastExternalApp; }
    std::optional<RecordingCeiling::Allowance> armedCeiling() const;

    // Display name in the interface language.
    static QString displayName(DictationLanguage language) { return ::displayName(language); }

signals:
    void isRecordingChanged();
    void statusChanged();
    void lastTranscriptChanged();
    void transcriptionsChanged();
    void lastDeliveryChanged();
    void stoppedAtCeilingChanged();
    void fileJobActiveChanged();
    void pendingFilePromptChanged();
    void fileNoteChanged();
    void shortcutNoticeChanged();

private:
    // SessionPublisher: for the session's parts.
    void setStatus(AppStatus status) override;
    void setLastTranscript(const QString& text) override;
    void setLastDelivery(Delivery delivery) override;
    void setStoppedAtCeiling(std::optional<RecordingCeiling::Reason> reason) override;
    void setFileJobActive(bool active) override;
    void setPendingFilePrompt(std::optional<FilePrompt> prompt) override;
    void setFileNote(std::optional<QString> note) override;
    void setShortcutNotice(std::optional<QString> notice) override;

    // Assigns a published field and tells its watchers, unless it is unchanged.
    template <typename T, typename Signal> void publish(T& field, T value, Signal changed);
    void setIsRecording(bool recording);
    void onCeilingReached(RecordingCeiling::Reason reason);
    bool isThisApplication(const std::optional<RunningApplication>& application) const;
    bool isDictating() const;
    bool englishFirstPossible() const;
    QCoro::Task<> deliverToUser(QString text, bool insert);
    QCoro::Task<std::optional<QString>> transcribeWithCloud(std::vector<float> samples, TranscriptionRequest request);
    QCoro::Task<std::optional<QString>> englishOnlyRoute(std::vector<float> samples, TranscriptionRequest request);
    QCoro::Task<std::optional<QString>> englishFirstAttempt(std::vector<float> samples, TranscriptionRequest request);
    QCoro::Task<QString> deliverOnDeviceText(QString text, TranscriptionRequest request);

    bool m_isRecording = false;
    AppStatus m_status;
    QString m_lastTranscript;
    Delivery m_lastDelivery = Delivery::none;
    std::optional<RecordingCeiling::Reason> m_stoppedAtCeiling;
    bool m_fileJobActive = false;
    std::optional<FilePrompt> m_pendingFilePrompt;
    std::optional<QString> m_fileNote;
    std::optional<QString> m_shortcutNotice;

    Platform* m_platform = nullptr;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<TranscriptionHistory> m_history;
    Cloud m_cloud;
    QuotaModel* m_quota = nullptr;
    LocalEnglishReadiness* m_english = nullptr;
    FileJobQueue* m_fileJobs = nullptr;
    CeilingTimer* m_ceiling = nullptr;

    std::optional<RunningApplication> m_pasteTargetApp;
    std::optional<RunningApplication> m_lastExternalApp;
    bool m_insertOnFinish = true;
};
