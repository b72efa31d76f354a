#pragma once

#include "app/ui/settings/SettingsSection.h"

#include <QAudioDevice>
#include <QPair>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class QComboBox;
class QLabel;
class QMediaDevices;
class QPushButton;
class Recorder;
class VoiceMeter;

// "Microphone": "System default" or one of the sound server's inputs by name, and a three-second
// test with the live level. The list follows devices that come and go while the page is open.
class MicrophoneSection : public SettingsSection {
    Q_OBJECT
public:
    // A recorder for the test, on the chosen device.
    using RecorderFactory = std::function<std::unique_ptr<Recorder>()>;
    static constexpr int testMilliseconds = 3000;

    explicit MicrophoneSection(AppState& appState, QWidget* parent = nullptr);
    ~MicrophoneSection() override;

    void setRecorderFactory(RecorderFactory factory) { m_recorderFactory = std::move(factory); }

    QComboBox* deviceList() const { return m_devices; }
    QPushButton* testButton() const { return m_test; }
    VoiceMeter* meter() const { return m_meter; }
    // The test's outcome or failure; empty when none.
    QString testText() const;
    bool isTesting() const { return m_testRecorder != nullptr; }

    void refresh() override;
    void stopTest();

signals:
    // The device list or the choice changed (the Permissions section names the chosen device).
    void microphoneChanged();

protected:
    void retranslate() override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillList();
    void chooseIndex(int index);
    void startTest();

    AppState& m_appState;
    QLabel* m_label = nullptr;
    QComboBox* m_devices = nullptr;
    QPushButton* m_test = nullptr;
    VoiceMeter* m_meter = nullptr;
    QLabel* m_testText = nullptr;
    QMediaDevices* m_mediaDevices = nullptr;
    // Qt's device signals miss changes on some systems: the list is also compared while shown.
    QTimer m_poll;
    QTimer m_testTimer;
    bool m_listed = false;
    QList<QPair<QByteArray, QString>> m_listedEntries;
    RecorderFactory m_recorderFactory;
    std::unique_ptr<Recorder> m_testRecorder;
    double m_testPeak = 0;
};
