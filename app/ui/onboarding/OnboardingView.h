#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class AppState;
class GlobalShortcut;
class ChoiceCard;
class LoginItem;
class MicrophoneCheck;
class PermissionCard;
class ProgressDots;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class Recorder;
class ShortcutRecorder;
class ShortcutWayOffer;
class VoiceMeter;

// The setup walk-through: welcome, how dictation works, whether recordings may be shared, the
// two permissions, and the shortcut (or the desktop's way to set one) with start at login. Five pages in a fixed order
// under a top bar (back, progress, language) and above one button. Every text follows the interface language at once.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageCount = 5;
    static constexpr int permissionsPage = 3;
    static constexpr int lastPage = 4;
    static constexpr std::chrono::milliseconds pollInterval {1000};
    static constexpr std::chrono::milliseconds fadeDuration {220};

    // What the pages ask of the desktop.
    struct Desktop {
        // The sound server has an input device.
        std::function<bool()> microphonePresent;
        // This program may type into other applications.
        std::function<bool()> typingAllowed;
        // Asks the desktop for leave to type into other applications; empty where nothing can
        // be asked (the card then only explains).
        std::function<void()> askTypingConsent;
        // The consent is asked in the desktop's own dialog (the RemoteDesktop portal), not in
        // its settings.
        bool typingConsentByPortal = false;
        // A recorder for the microphone check.
        std::function<std::unique_ptr<Recorder>()> makeRecorder;
        // Start at login; not owned.
        LoginItem* loginItem = nullptr;
        // The session's shortcut, which a newly recorded chord replaces at once; not owned.
        GlobalShortcut* globalShortcut = nullptr;
    };

    OnboardingView(AppState& appState, Desktop desktop, QWidget* parent = nullptr);
    ~OnboardingView() override;

    int page() const { return m_page; }
    void setPage(int page);
    bool micGranted() const { return m_micGranted; }
    bool axGranted() const { return m_axGranted; }
    bool startAtLogin() const;
    void setStartAtLogin(bool on);
    // Page 3 may be left: the microphone is held, and typing is held or cannot be asked for here.
    bool permissionsDone() const;
    // No page-change animation.
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }

    // One tick of the permission poll: re-reads both, and leaves page 3 once both are held.
    void pollPermissions();
    // What the bottom button does on the current page.
    void advance();

    // For tests and the render harness.
    QPushButton* backButton() const { return m_back; }
    QPushButton* languageButton() const { return m_language; }
    QPushButton* bottomButton() const { return m_bottom; }
    QLabel* captionLabel() const { return m_caption; }
    ProgressDots* progressDots() const { return m_dots; }
    // The heading of each page ("Meravox" on the welcome page).
    QLabel* pageTitle(int page) const;
    QWidget* pageWidget(int page) const;
    QLabel* stepTitle(int step) const;
    QLabel* stepLine(int step) const;
    ChoiceCard* privateChoice() const { return m_keepPrivate; }
    ChoiceCard* shareChoice() const { return m_share; }
    PermissionCard* microphoneCard() const { return m_micCard; }
    PermissionCard* typingCard() const { return m_typingCard; }
    QLabel* microphoneNote() const { return m_micNote; }
    QLabel* typingNote() const { return m_typingNote; }
    VoiceMeter* microphoneMeter() const { return m_micMeter; }
    QCheckBox* startAtLoginSwitch() const { return m_startAtLogin; }
    ShortcutRecorder* shortcutRecorder() const { return m_shortcutRecorder; }
    // Where the desktop holds the shortcut itself: the way to set it; null without a shortcut.
    ShortcutWayOffer* shortcutWayOffer() const { return m_shortcutOffer; }
    bool isCheckingMicrophone() const;

signals:
    // The user left the last page: setup is done.
    void finished();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* makeWelcomePage();
    QWidget* makeStepsPage();
    QWidget* makePrivacyPage();
    QWidget* makePermissionsPage();
    QWidget* makeDonePage();
    void retranslate();
    void refresh();
    void refreshPermissions();
    void checkMicrophone();
    void microphoneChecked(bool heard);
    void switchLanguage();
    void fadeIn(QWidget* page);

    AppState& m_appState;
    Desktop m_desktop;
    int m_page = 0;
    bool m_micGranted = false;
    bool m_axGranted = false;
    // A check heard the microphone though the device list had none.
    bool m_micHeard = false;
    // The last check heard nothing.
    bool m_micSilent = false;
    bool m_reduceMotion = false;
    QTimer m_poll;
    std::unique_ptr<MicrophoneCheck> m_micCheck;

    QPushButton* m_back = nullptr;
    ProgressDots* m_dots = nullptr;
    QPushButton* m_language = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_bottom = nullptr;
    QLabel* m_caption = nullptr;

    QLabel* m_welcomeTitle = nullptr;
    QLabel* m_tagline = nullptr;
    QLabel* m_welcomeLine = nullptr;
    QLabel* m_stepsTitle = nullptr;
    QLabel* m_stepTitles[3] = {};
    QLabel* m_stepLines[3] = {};
    QLabel* m_privacyTitle = nullptr;
    QLabel* m_privacyLine = nullptr;
    ChoiceCard* m_keepPrivate = nullptr;
    ChoiceCard* m_share = nullptr;
    QLabel* m_permissionsTitle = nullptr;
    QLabel* m_permissionsLine = nullptr;
    PermissionCard* m_micCard = nullptr;
    PermissionCard* m_typingCard = nullptr;
    VoiceMeter* m_micMeter = nullptr;
    QLabel* m_micNote = nullptr;
    QLabel* m_typingNote = nullptr;
    QLabel* m_doneTitle = nullptr;
    QLabel* m_doneLines[3] = {};
    QLabel* m_shortcutTitle = nullptr;
    ShortcutRecorder* m_shortcutRecorder = nullptr;
    ShortcutWayOffer* m_shortcutOffer = nullptr;
    QCheckBox* m_startAtLogin = nullptr;
};
