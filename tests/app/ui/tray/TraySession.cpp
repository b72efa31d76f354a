/*
 * Builds a complete tray session for the tests: an AppState on the fake platform, a FakeRecorder,
 * a history file under the test home, an English transcriber that hears nothing and a cloud made
 * of coroutine stubs, then a StatusItemController wired to that state through StatusItemWiring.
 * The cloud's transcribe stub counts its calls and replies "heard N samples", where N is the
 * sample count it receives, so tests can tell from a result how much audio reached it. The
 * destructor drops the controller before the state it was built on, and makeTone writes audio
 * files into the session's own folder.
 */
#include "TraySession.h"

#include "ExternalTool.h"
#include "TestHome.h"
#include "app/english/EnglishRecognizer.h"
#include "app/history/TranscriptionHistory.h"
#include "app/ui/tray/StatusItemWiring.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"
#include "platform/FakeRecorder.h"

#include <QDir>

namespace {

// Returns an empty word list for any audio, so the English path never produces text.
class SilentRecognizer : public EnglishRecognizer {
public:
    Result<std::vector<RecognizedWord>, LocalError> recognize(const EnglishModel&, std::span<const qint16>) override
    {
        return std::vector<RecognizedWord> {};
    }
};

} // namespace

TraySession::TraySession()
    : english(std::make_unique<LocalEnglishTranscriber>(std::make_unique<SilentRecognizer>()))
{
    // English interface texts keep menu and status expectations stable across tests.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    // Amharic only: every file goes to the (fake) cloud.
    SharedStore::store().setString(SharedStore::Key::languageMode.key(), QStringLiteral("am"));
    dir = TestHome::path() + QStringLiteral("/files");
    QDir().mkpath(dir);

    AppState::Collaborators collaborators;
    collaborators.platform = fake.platform.get();
    auto recorder = std::make_unique<FakeRecorder>();
    // The raw pointer is taken before ownership moves into the collaborators, letting tests reach
    // the microphone later.
    microphone = recorder.get();
    collaborators.recorder = std::move(recorder);
    collaborators.history = std::make_unique<TranscriptionHistory>(TestHome::path() + QStringLiteral("/history.json"));
    collaborators.englishTranscriber = english.get();
    // Relaunching is refused, and wake observation is switched off, so the session never reacts to
    // either.
    collaborators.relaunch = [] { return false; };
    collaborators.observeWake = false;
    collaborators.cloud.transcribe
        = [this](std::vector<float> samples, bool) -> QCoro::Task<Result<QString, CloudError>> {
        ++transcribeCalls;
        Result<QString, CloudError> text(QStringLiteral("heard %1 samples").arg(samples.size()));
        co_return text;
    };
    // The other cloud calls finish at once: correction returns its text unchanged, the quota probe
    // returns false, and the rest do nothing.
    collaborators.cloud.correct = [](QString text) -> QCoro::Task<QString> { co_return text; };
    collaborators.cloud.probeQuota = []() -> QCoro::Task<bool> { co_return false; };
    collaborators.cloud.recordConsent = [](bool, QString) -> QCoro::Task<> { co_return; };
    collaborators.cloud.submitContribution
        = [](std::vector<float>, QString, std::optional<QString>, double) -> QCoro::Task<> { co_return; };
    collaborators.cloud.reportPerformance = [](ProxyService::PerformanceReport) -> QCoro::Task<> { co_return; };
    state = std::make_unique<AppState>(std::move(collaborators));

    controller = std::make_unique<StatusItemController>(*state, new QWidget);
    // The same wiring as in the program, so drops and popover requests travel the real path.
    StatusItemWiring::connect(*controller, *state);
}

TraySession::~TraySession()
{
    // The controller holds a reference to the state, so it must go first.
    controller.reset();
    state.reset();
}

QString TraySession::makeTone(const QString& name, double seconds) const
{
    // The tone is written into the session's own folder under the given name, and its path is
    // returned.
    return soxTone(dir + QLatin1Char('/') + name, seconds);
}
