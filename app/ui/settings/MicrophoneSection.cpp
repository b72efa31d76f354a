/*
 * Builds the microphone card: a combo box of "System default" plus each input device, a Test
 * button, a level meter and a result line. fillList rebuilds the combo from MicrophoneChoice when
 * Qt reports changed inputs, when the stored choice changes, on refresh and show, and every two
 * seconds while the section is shown. It skips the rebuild when nothing differs. A test makes a
 * recorder through the factory and samples its level every 50 ms to track the peak. The test stops
 * after testMilliseconds, on hiding, on destruction or when dictation starts, and restarts on a
 * new choice. The peak against heardLevel picks the outcome message.
 */
#include "app/ui/settings/MicrophoneSection.h"

#include "app/audio/AudioRecorder.h"
#include "app/audio/MicrophoneChoice.h"
#include "app/core/AppState.h"
#include "app/ui/Appearance.h"
#include "app/ui/VoiceMeter.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SettingsNotifier.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// Runs only between showEvent and hideEvent.
constexpr int pollMilliseconds = 2000;
// About 60 samples over a three-second test.
constexpr int levelMilliseconds = 50;
// A level above this somewhere in the test means sound came through.
constexpr double heardLevel = 0.05;
} // namespace

MicrophoneSection::MicrophoneSection(AppState& appState, QWidget* parent)
    : SettingsSection(parent)
    , m_appState(appState)
    , m_recorderFactory([] { return std::make_unique<AudioRecorder>(); })
{
    m_devices = new QComboBox(this);
    m_devices->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_devices->setMinimumContentsLength(24);
    m_test = new QPushButton(this);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_devices, 1);
    row->addWidget(m_test);
    m_meter = new VoiceMeter(this);
    m_meter->setFixedHeight(28);
    m_meter->setBarWidth(3);
    m_meter->setBarSpacing(2);
    m_meter->hide();
    m_testText = descriptionLabel(this);
    m_testText->hide();
    body()->addLayout(row);
    body()->addWidget(m_meter);
    body()->addWidget(m_testText);

    // activated fires only on a user's pick, not on the setCurrentIndex in fillList, so rebuilding
    // the list never writes the choice.
    connect(m_devices, &QComboBox::activated, this, &MicrophoneSection::chooseIndex);
    connect(m_test, &QPushButton::clicked, this, [this] {
        if (isTesting())
            stopTest();
        else
            startTest();
    });
    m_mediaDevices = new QMediaDevices(this);
    connect(m_mediaDevices, &QMediaDevices::audioInputsChanged, this, &MicrophoneSection::fillList);
    m_poll.setInterval(pollMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, &MicrophoneSection::fillList);
    m_testTimer.setInterval(levelMilliseconds);
    connect(&m_testTimer, &QTimer::timeout, this, [this] {
        if (!m_testRecorder)
            return;
        m_testPeak = std::max(m_testPeak, m_testRecorder->level());
        // startedAt may be empty, and then no time limit applies yet; once 3000 ms have elapsed,
        // the test ends.
        if (m_testRecorder->startedAt()
            && m_testRecorder->startedAt()->msecsTo(QDateTime::currentDateTime()) >= testMilliseconds)
            stopTest();
    });
    connect(&appState, &AppState::isRecordingChanged, this, [this] {
        // A dictation has the microphone: the test gives way.
        if (m_appState.isRecording())
            stopTest();
        // The button stays disabled for as long as a dictation records.
        m_test->setEnabled(!m_appState.isRecording());
    });
    // A choice written elsewhere (another window) re-selects here.
    SettingsNotifier::instance().watch(SharedStore::Key::microphone, this, [this] { fillList(); });
    retranslate();
    fillList();
}

MicrophoneSection::~MicrophoneSection()
{
    // Ends a running test while the recorder and widgets still exist.
    stopTest();
}

QString MicrophoneSection::testText() const
{
    // Empty before the first test, because the label starts hidden.
    return m_testText->isHidden() ? QString() : m_testText->text();
}

void MicrophoneSection::refresh()
{
    fillList();
}

void MicrophoneSection::fillList()
{
    const QList<QAudioDevice> inputs = MicrophoneChoice::inputs();
    const std::optional<QByteArray> chosen = MicrophoneChoice::chosenId();
    // Every entry after "System default": the id and the name shown.
    QList<QPair<QByteArray, QString>> entries;
    for (const QAudioDevice& device : inputs)
        entries.append({device.id(), device.description()});
    // Index 0 is "System default", so entry i sits at combo index i+1; with no choice, 0 stays
    // selected.
    int current = 0;
    for (qsizetype i = 0; chosen && i < entries.size(); ++i)
        if (entries[i].first == *chosen)
            current = int(i) + 1;
    // For example, with two inputs and a missing chosen device, the entry is appended third and
    // current becomes 3; its id stands in for the name.
    if (chosen && current == 0) {
        // The chosen device is away: it stays the choice (recordings use the default meanwhile).
        entries.append({*chosen, tr("%1 (not connected)").arg(QString::fromUtf8(*chosen))});
        current = int(entries.size());
    }
    // Skipped when nothing changed, so the two-second poll neither resets the combo nor emits
    // microphoneChanged each time.
    if (m_listed && entries == m_listedEntries && current == m_devices->currentIndex())
        return;
    m_listed = true;
    m_listedEntries = entries;
    // Keeps clear() and addItem() from emitting the combo's signals during the rebuild.
    const QSignalBlocker blocker(m_devices);
    m_devices->clear();
    // The empty id marks the default; chooseIndex maps an empty id to nullopt.
    m_devices->addItem(tr("System default"), QByteArray());
    for (const auto& [id, name] : std::as_const(entries))
        m_devices->addItem(name, id);
    m_devices->setCurrentIndex(current);
    emit microphoneChanged();
}

void MicrophoneSection::chooseIndex(int index)
{
    const QByteArray id = m_devices->itemData(index).toByteArray();
    MicrophoneChoice::choose(id.isEmpty() ? std::nullopt : std::optional(id));
    // Restarting makes the factory build a new recorder for the new device.
    if (isTesting()) {
        // The test follows the choice.
        stopTest();
        startTest();
    }
    emit microphoneChanged();
}

void MicrophoneSection::startTest()
{
    if (m_appState.isRecording() || isTesting())
        return;
    m_testRecorder = m_recorderFactory();
    const auto started = m_testRecorder->start();
    // On failure the recorder is dropped, so isTesting() stays false and only the error text
    // shows.
    if (!started) {
        m_testRecorder.reset();
        m_testText->setText(started.error().description());
        m_testText->show();
        return;
    }
    m_testPeak = 0;
    m_meter->setSample(m_testRecorder->meterSource());
    m_meter->show();
    m_testText->setText(tr("Testing… speak now."));
    m_testText->show();
    m_test->setText(tr("Stop"));
    m_testTimer.start();
}

void MicrophoneSection::stopTest()
{
    if (!m_testRecorder)
        return;
    m_testTimer.stop();
    m_meter->hide();
    m_meter->setSample({});
    // One last reading before stopping, so a sound at the very end still counts.
    m_testPeak = std::max(m_testPeak, m_testRecorder->level());
    m_testRecorder->stop();
    m_testRecorder.reset();
    // A peak of exactly 0.05 counts as heard; 0.03 gives the no-sound message.
    m_testText->setText(
        m_testPeak >= heardLevel ? tr("The microphone works.") : tr("No sound came through. Check the microphone."));
    m_test->setText(tr("Test"));
}

void MicrophoneSection::showEvent(QShowEvent* event)
{
    fillList();
    m_poll.start();
    SettingsSection::showEvent(event);
}

void MicrophoneSection::hideEvent(QHideEvent* event)
{
    m_poll.stop();
    // Hiding the page ends a running test and so releases the microphone.
    stopTest();
    SettingsSection::hideEvent(event);
}

void MicrophoneSection::retranslate()
{
    setTitle(tr("Microphone"));
    m_test->setText(isTesting() ? tr("Stop") : tr("Test"));
    // Only the first item is translated; device names come from the system.
    if (m_devices->count() > 0)
        m_devices->setItemText(0, tr("System default"));
}
