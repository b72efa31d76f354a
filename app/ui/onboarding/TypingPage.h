#pragma once

#include "app/ui/onboarding/OnboardingDesktop.h"
#include "app/ui/onboarding/OnboardingPageView.h"

#include <QTimer>

#include <chrono>
#include <memory>

class MicrophoneCheck;
class PermissionCard;
class QLabel;
class VoiceMeter;

// "Two permissions": the microphone (held once the sound server has an input, or a short check
// heard speech) and leave to type into other apps. A poll re-reads both every second while it
// runs; the user may go on once the microphone is held and typing is held or cannot be asked for.
class TypingPage : public OnboardingPageView {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval {1000};

    explicit TypingPage(OnboardingDesktop desktop, QWidget* parent = nullptr);
    ~TypingPage() override;

    bool canGoOn() const override;
    QString buttonText() const override;
    QString caption() const override;
    void refresh() override;

    bool microphoneHeld() const { return m_microphoneHeld; }
    bool typingHeld() const { return m_typingHeld; }
    bool isCheckingMicrophone() const;

    // The poll runs while the setup window is shown.
    void startPolling() { m_poll.start(); }
    void stopPolling() { m_poll.stop(); }
    // One tick of the poll: re-reads both permissions.
    void poll();

signals:
    // A tick found both permissions held.
    void bothHeld();

protected:
    void retranslate() override;

private:
    void checkMicrophone();
    void microphoneChecked(bool heard);

    OnboardingDesktop m_desktop;
    bool m_microphoneHeld = false;
    bool m_typingHeld = false;
    // A check heard the microphone though the device list had none.
    bool m_microphoneHeard = false;
    // The last check heard nothing.
    bool m_microphoneSilent = false;
    QTimer m_poll;
    std::unique_ptr<MicrophoneCheck> m_check;

    QLabel* m_title = nullptr;
    QLabel* m_line = nullptr;
    // Named "microphone", "meter", "microphoneNote", "typing" and "typingNote".
    PermissionCard* m_microphoneCard = nullptr;
    VoiceMeter* m_meter = nullptr;
    QLabel* m_microphoneNote = nullptr;
    PermissionCard* m_typingCard = nullptr;
    QLabel* m_typingNote = nullptr;
};
