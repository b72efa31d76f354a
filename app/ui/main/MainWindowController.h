#pragma once

#include "kit/audio/spectrum/VoiceMeterEngine.h"

#include <QObject>

class AppState;
class AuthService;
class AudioDropHostingView;
class Clipboard;
class DictateView;
class MainWindowView;
class QWidget;
class SettingsView;
class UpdateService;

// The main window "Meravox": made once and kept; closing hides it, and it keeps its tab. The whole
// window is one drop target for audio files ("window"). Main thread only.
class MainWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 900;
    static constexpr int defaultHeight = 620;
    static constexpr int minimumWidth = 720;
    static constexpr int minimumHeight = 520;

    // The clipboard and the microphone meter go to the pages that show them.
    MainWindowController(
        AppState& appState, Clipboard& clipboard, VoiceMeterEngine::SampleSource meter, QObject* parent = nullptr);
    ~MainWindowController() override;

    // Shows the window (centred the first time) and brings it in front.
    void showWindow();

    QWidget& window() const;
    MainWindowView& view() const { return *m_view; }
    AudioDropHostingView& dropHost() const { return *m_window; }
    // The Dictate tab's page (made on first use).
    DictateView& dictateView();
    // The Settings tab's page (made on first use).
    SettingsView& settingsView();
    // For the Settings tab's Updates section; set before the tab is first shown. Null: no section.
    void setUpdateService(UpdateService* updates) { m_updates = updates; }
    // The account the Account tab shows; AuthService::shared() unless set before the tab is made.
    void setAccountService(AuthService* service) { m_accountService = service; }

signals:
    // "Show setup again" in Settings.
    void setupRequested();

private:
    void wireDrops();
    void chooseAudioFiles();

    AppState& m_appState;
    Clipboard& m_clipboard;
    VoiceMeterEngine::SampleSource m_meter;
    MainWindowView* m_view = nullptr;
    AudioDropHostingView* m_window = nullptr;
    bool m_shownBefore = false;
    UpdateService* m_updates = nullptr;
    AuthService* m_accountService = nullptr;
};
