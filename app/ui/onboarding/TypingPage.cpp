/*
 * Asks for two permissions, microphone and typing, and tracks them in four flags: microphone held,
 * typing held, microphone heard by a check, and last check silent. The desktop callbacks are read
 * at construction and on each poll(). poll() emits stateChanged, and also bothHeld whenever both
 * are held. A microphone check records through a MicrophoneCheck while the meter shows live
 * levels; when it finishes, microphoneChecked() schedules a poll. refresh() maps the flags onto
 * the cards and notes. The poll timer's interval is set here, but nothing in this file starts it.
 */
#include "app/ui/onboarding/TypingPage.h"

#include "app/audio/Recorder.h"
#include "app/ui/Appearance.h"
#include "app/ui/VoiceMeter.h"
#include "app/ui/onboarding/MicrophoneCheck.h"
#include "app/ui/onboarding/PermissionCard.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QLabel>
#include <QVBoxLayout>

TypingPage::TypingPage(OnboardingDesktop desktop, QWidget* parent)
    : OnboardingPageView(parent)
    , m_desktop(std::move(desktop))
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    m_title = heading();
    m_line = line();
    m_line->setAlignment(Qt::AlignHCenter);
    m_microphoneCard = new PermissionCard(QStringLiteral("mic.fill"), this);
    m_microphoneCard->setObjectName(QStringLiteral("microphone"));
    m_meter = new VoiceMeter(this);
    m_meter->setObjectName(QStringLiteral("meter"));
    m_meter->setBarWidth(3);
    m_meter->setBarSpacing(2);
    m_meter->setColor(PopoverStyle::accent(palette()));
    m_meter->setFixedHeight(24);
    m_meter->hide();
    m_microphoneNote = orangeNote();
    m_microphoneNote->setObjectName(QStringLiteral("microphoneNote"));
    m_typingCard = new PermissionCard(QStringLiteral("keyboard.fill"), this);
    m_typingCard->setObjectName(QStringLiteral("typing"));
    // The typing card offers its button only when the desktop supplies a way to ask for typing
    // consent.
    m_typingCard->setActionAvailable(bool(m_desktop.askTypingConsent));
    m_typingNote = orangeNote();
    m_typingNote->setObjectName(QStringLiteral("typingNote"));
    layout->addWidget(m_title);
    layout->addWidget(m_line);
    layout->addSpacing(8);
    layout->addWidget(m_microphoneCard);
    layout->addWidget(m_meter);
    layout->addWidget(m_microphoneNote);
    layout->addWidget(m_typingCard);
    layout->addWidget(m_typingNote);
    layout->addStretch();

    connect(m_microphoneCard, &PermissionCard::actionRequested, this, &TypingPage::checkMicrophone);
    // The callback is checked again on every click, because it may be empty.
    connect(m_typingCard, &PermissionCard::actionRequested, this, [this] {
        if (m_desktop.askTypingConsent)
            m_desktop.askTypingConsent();
    });
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &TypingPage::poll);

    // Each desktop callback is optional, and a missing one counts as not held.
    m_microphoneHeld = m_desktop.microphonePresent && m_desktop.microphonePresent();
    m_typingHeld = m_desktop.typingAllowed && m_desktop.typingAllowed();
    retranslate();
    refresh();
}

TypingPage::~TypingPage() = default;

// For example, with the microphone held and typing not held, this returns false while the desktop
// can ask for consent, and true where it cannot.
bool TypingPage::canGoOn() const
{
    // Where typing cannot even be asked for, Meravox still works (it copies the text), so the
    // page must not hold the user forever.
    return m_microphoneHeld && (m_typingHeld || !m_desktop.askTypingConsent);
}

QString TypingPage::buttonText() const
{
    // The bottom button's text follows canGoOn(), so it switches to "Continue" at the same moment
    // the page allows going on.
    return canGoOn() ? tr("Continue") : tr("Waiting for permissions…");
}

QString TypingPage::caption() const
{
    return tr("This continues on its own once both are granted.");
}

bool TypingPage::isCheckingMicrophone() const
{
    // m_check is null before the first check and again after a finished or failed one is dropped.
    return m_check && m_check->isRunning();
}

void TypingPage::retranslate()
{
    m_title->setText(tr("Two permissions"));
    m_line->setText(tr("Meravox can't do its job without these."));
    m_microphoneCard->setTitle(tr("Microphone"));
    m_microphoneCard->setDetail(tr("To hear what you say."));
    m_microphoneCard->setActionTitle(tr("Allow"));
    m_typingCard->setTitle(tr("Auto-paste into other apps"));
    m_typingCard->setDetail(tr("To type the text into the app you're using."));
    // The action's label depends on whether the desktop asks for typing consent itself or through
    // its settings.
    m_typingCard->setActionTitle(m_desktop.typingConsentByPortal ? tr("Allow") : tr("Open Settings"));
    // The note texts are set in refresh(), so they pick up the new language only through this
    // call.
    refresh();
}

void TypingPage::refresh()
{
    // One flag drives four things: the meter, the disabled microphone button, the note's text and
    // the note's colour.
    const bool checking = isCheckingMicrophone();
    m_microphoneCard->setGranted(m_microphoneHeld);
    m_microphoneCard->setActionEnabled(!checking);
    m_meter->setVisible(checking);
    // Note text is chosen in order: checking, then a silent check with no microphone held, else
    // "not found". The last case also covers a held microphone, but the note is hidden then.
    if (checking)
        m_microphoneNote->setText(tr("Say a few words…"));
    else if (m_microphoneSilent && !m_microphoneHeld)
        m_microphoneNote->setText(tr("Nothing was heard. Check the microphone in your system's Sound settings."));
    else
        m_microphoneNote->setText(
            tr("No microphone was found. Connect one or choose it in your system's Sound settings."));
    m_microphoneNote->setVisible(!m_microphoneHeld);
    {
        QPalette palette = m_microphoneNote->palette();
        palette.setColor(QPalette::WindowText,
            checking ? PopoverStyle::secondary(this->palette())
                     : Appearance::warningOrange(Appearance::isDark(this->palette())));
        m_microphoneNote->setPalette(palette);
    }
    m_typingCard->setGranted(m_typingHeld);
    m_typingNote->setText(
        tr("This desktop doesn't let Meravox type into other apps. Your text will be copied for you to paste."));
    // The copy-instead note shows only where typing is not held and cannot be asked for.
    m_typingNote->setVisible(!m_typingHeld && !m_desktop.askTypingConsent);
}

void TypingPage::poll()
{
    // A heard check keeps the microphone held even if microphonePresent later says otherwise,
    // because m_microphoneHeard is only ever raised.
    m_microphoneHeld = m_microphoneHeard || (m_desktop.microphonePresent && m_desktop.microphonePresent());
    m_typingHeld = m_desktop.typingAllowed && m_desktop.typingAllowed();
    refresh();
    emit stateChanged();
    // bothHeld is emitted on every poll while both are held, not only when they first become held.
    if (m_microphoneHeld && m_typingHeld)
        emit bothHeld();
}

void TypingPage::checkMicrophone()
{
    // A second request while a check runs is ignored; the button is disabled during that time as
    // well.
    if (isCheckingMicrophone())
        return;
    // Any earlier, finished check object is replaced here.
    m_check = std::make_unique<MicrophoneCheck>(m_desktop.makeRecorder);
    connect(m_check.get(), &MicrophoneCheck::finished, this, &TypingPage::microphoneChecked);
    // The silent flag is cleared so the note does not repeat an old result during the new check.
    m_microphoneSilent = false;
    // If start fails, the check is dropped and the silent flag stays false. With no microphone
    // held, the note then reads "No microphone was found".
    if (m_check->start())
        m_meter->setSample(m_check->recorder()->meterSource());
    else
        m_check.reset();
    refresh();
    emit stateChanged();
}

void TypingPage::microphoneChecked(bool heard)
{
    // The meter is detached from the recorder before the check object can be destroyed.
    m_meter->setSample({});
    m_meter->hide();
    m_microphoneHeard = m_microphoneHeard || heard;
    // Silent reflects only the latest check, while heard keeps any earlier success.
    m_microphoneSilent = !heard;
    // Not now: the check is still unwinding from its own signal.
    QTimer::singleShot(0, this, [this] {
        // Only a check that has stopped is dropped. One started again in the meantime is kept, and
        // the poll that follows updates the page and may emit bothHeld.
        if (m_check && !m_check->isRunning())
            m_check.reset();
        poll();
    });
}
