#include "app/ui/onboarding/OnboardingView.h"

#include "app/audio/Recorder.h"
#include "app/core/AppState.h"
#include "app/platform/GlobalShortcut.h"
#include "app/platform/LoginItem.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/VoiceMeter.h"
#include "app/ui/onboarding/ChoiceCard.h"
#include "app/ui/onboarding/MicrophoneCheck.h"
#include "app/ui/onboarding/PermissionCard.h"
#include "app/ui/onboarding/ProgressDots.h"
#include "app/ui/popover/PopoverStyle.h"
#include "app/ui/settings/SettingsBinding.h"
#include "app/ui/shortcut/ShortcutRecorder.h"
#include "app/ui/shortcut/ShortcutRecorderBinding.h"
#include "app/ui/shortcut/ShortcutWayOffer.h"
#include "kit/log/Log.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SettingsNotifier.h"

#include <QCheckBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QLabel* heading(QWidget* parent, qreal size = 24)
{
    auto* label = new QLabel(parent);
    label->setFont(Appearance::font(parent->font(), size, QFont::Bold));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

QLabel* line(QWidget* parent, qreal size = 13, bool secondary = true)
{
    auto* label = new QLabel(parent);
    label->setFont(Appearance::font(parent->font(), size));
    label->setWordWrap(true);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, PopoverStyle::secondary(parent->palette()));
        label->setPalette(palette);
    }
    return label;
}

QLabel* symbolLabel(const QString& name, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbol::pixmap(name, QSize(size, size), color, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QLabel* orangeNote(QWidget* parent)
{
    QLabel* note = line(parent, 12, false);
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, Appearance::warningOrange(Appearance::isDark(parent->palette())));
    note->setPalette(palette);
    return note;
}

QString shortcutText()
{
    return GlobalShortcut::storedShortcut().toString(QKeySequence::PortableText);
}

} // namespace

OnboardingView::OnboardingView(AppState& appState, Desktop desktop, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_desktop(std::move(desktop))
{
    setAutoFillBackground(true);

    m_back = new QPushButton(
        Symbol::icon(QStringLiteral("chevron.left"), palette().color(QPalette::ButtonText)), QString(), this);
    m_back->setFlat(true);
    m_back->setFixedSize(32, 28);
    m_dots = new ProgressDots(pageCount, this);
    m_language = new QPushButton(this);
    m_language->setFlat(true);
    // Equal side columns keep the dots centred whatever the back and language buttons measure.
    auto* topBar = new QGridLayout;
    topBar->addWidget(m_back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    topBar->addWidget(m_dots, 0, 1, Qt::AlignCenter);
    topBar->addWidget(m_language, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    topBar->setColumnStretch(0, 1);
    topBar->setColumnStretch(2, 1);
    QSizePolicy keepRoom = m_back->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_back->setSizePolicy(keepRoom);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(makeWelcomePage());
    m_pages->addWidget(makeStepsPage());
    m_pages->addWidget(makePrivacyPage());
    m_pages->addWidget(makePermissionsPage());
    m_pages->addWidget(makeDonePage());

    m_bottom = new QPushButton(this);
    m_bottom->setMinimumHeight(36);
    m_bottom->setDefault(true);
    {
        // The accent while it can be pressed; the style's own look while disabled.
        QPalette prominent = m_bottom->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            prominent.setColor(group, QPalette::Button, PopoverStyle::accent(palette()));
            prominent.setColor(group, QPalette::ButtonText, Qt::white);
        }
        m_bottom->setPalette(prominent);
    }
    m_caption = line(this, 12);
    m_caption->setAlignment(Qt::AlignHCenter);
    m_caption->setWordWrap(false);
    m_caption->setFixedHeight(QFontMetrics(m_caption->font()).height() + 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 14, 24, 18);
    layout->setSpacing(10);
    layout->addLayout(topBar);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_bottom);
    layout->addWidget(m_caption);

    connect(m_back, &QPushButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_language, &QPushButton::clicked, this, &OnboardingView::switchLanguage);
    connect(m_bottom, &QPushButton::clicked, this, &OnboardingView::advance);
    SettingsBinding::bindChoice(*m_keepPrivate, SharedStore::Key::dataSharingConsent, false);
    SettingsBinding::bindChoice(*m_share, SharedStore::Key::dataSharingConsent, true);
    connect(m_micCard, &PermissionCard::actionRequested, this, &OnboardingView::checkMicrophone);
    connect(m_typingCard, &PermissionCard::actionRequested, this, [this] {
        if (m_desktop.askTypingConsent)
            m_desktop.askTypingConsent();
    });
    SettingsNotifier::instance().watch(SharedStore::Key::shortcut, this, [this] { retranslate(); });
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &OnboardingView::pollPermissions);

    m_micGranted = m_desktop.microphonePresent && m_desktop.microphonePresent();
    m_axGranted = m_desktop.typingAllowed && m_desktop.typingAllowed();
    retranslate();
}

OnboardingView::~OnboardingView() = default;

QWidget* OnboardingView::makeWelcomePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    auto* icon = new QLabel(page);
    icon->setPixmap(QIcon(QStringLiteral(":/popover/com.tamsel.meravox.svg")).pixmap(QSize(150, 150)));
    icon->setFixedSize(150, 150);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    m_welcomeTitle = heading(page, 30);
    m_tagline = line(page, 16, false);
    m_tagline->setAlignment(Qt::AlignHCenter);
    m_welcomeLine = line(page, 13);
    m_welcomeLine->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_welcomeTitle);
    layout->addWidget(m_tagline);
    layout->addWidget(m_welcomeLine);
    layout->addStretch();
    return page;
}

QWidget* OnboardingView::makeStepsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    m_stepsTitle = heading(page);
    layout->addWidget(m_stepsTitle);
    layout->addSpacing(12);
    for (int step = 0; step < 3; ++step) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* number = new QLabel(QString::number(step + 1), page);
        number->setFixedSize(28, 28);
        number->setAlignment(Qt::AlignCenter);
        number->setFont(Appearance::font(font(), 14, QFont::Bold));
        const QColor accent = PopoverStyle::accent(palette());
        number->setStyleSheet(
            QStringLiteral("QLabel { color: white; background: %1; border-radius: 14px; }").arg(accent.name()));
        row->addWidget(number, 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        m_stepTitles[step] = line(page, 15, false);
        m_stepTitles[step]->setFont(Appearance::font(font(), 15, QFont::DemiBold));
        m_stepLines[step] = line(page, 13);
        lines->addWidget(m_stepTitles[step]);
        lines->addWidget(m_stepLines[step]);
        row->addLayout(lines, 1);
        layout->addLayout(row);
        layout->addSpacing(8);
    }
    layout->addStretch();
    return page;
}

QWidget* OnboardingView::makePrivacyPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    m_privacyTitle = heading(page);
    m_privacyLine = line(page);
    m_privacyLine->setAlignment(Qt::AlignHCenter);
    m_keepPrivate = new ChoiceCard(page);
    m_share = new ChoiceCard(page);
    layout->addWidget(m_privacyTitle);
    layout->addWidget(m_privacyLine);
    layout->addSpacing(12);
    layout->addWidget(m_keepPrivate);
    layout->addWidget(m_share);
    layout->addStretch();
    return page;
}

QWidget* OnboardingView::makePermissionsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    m_permissionsTitle = heading(page);
    m_permissionsLine = line(page);
    m_permissionsLine->setAlignment(Qt::AlignHCenter);
    m_micCard = new PermissionCard(QStringLiteral("mic.fill"), page);
    m_micMeter = new VoiceMeter(page);
    m_micMeter->setBarWidth(3);
    m_micMeter->setBarSpacing(2);
    m_micMeter->setColor(PopoverStyle::accent(palette()));
    m_micMeter->setFixedHeight(24);
    m_micMeter->hide();
    m_micNote = orangeNote(page);
    m_typingCard = new PermissionCard(QStringLiteral("keyboard.fill"), page);
    m_typingCard->setActionAvailable(bool(m_desktop.askTypingConsent));
    m_typingNote = orangeNote(page);
    layout->addWidget(m_permissionsTitle);
    layout->addWidget(m_permissionsLine);
    layout->addSpacing(8);
    layout->addWidget(m_micCard);
    layout->addWidget(m_micMeter);
    layout->addWidget(m_micNote);
    layout->addWidget(m_typingCard);
    layout->addWidget(m_typingNote);
    layout->addStretch();
    return page;
}

QWidget* OnboardingView::makeDonePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 48, PopoverStyle::accent(palette()), page),
        0, Qt::AlignHCenter);
    m_doneTitle = heading(page);
    layout->addWidget(m_doneTitle);
    layout->addSpacing(6);
    auto* checks = new QVBoxLayout;
    for (QLabel*& label : m_doneLines) {
        auto* row = new QHBoxLayout;
        row->addWidget(symbolLabel(QStringLiteral("checkmark"), 14, PopoverStyle::accent(palette()), page));
        label = line(page, 13, false);
        label->setWordWrap(false);
        row->addWidget(label, 1);
        checks->addLayout(row);
    }
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(checks);
    centred->addStretch();
    layout->addLayout(centred);
    layout->addSpacing(12);
    auto* shortcutRow = new QHBoxLayout;
    m_shortcutTitle = line(page, 13, false);
    m_shortcutTitle->setFont(Appearance::font(font(), 13, QFont::DemiBold));
    m_shortcutRecorder = new ShortcutRecorder(page);
    if (m_desktop.globalShortcut)
        bindShortcutRecorder(*m_shortcutRecorder, *m_desktop.globalShortcut);
    shortcutRow->addStretch();
    shortcutRow->addWidget(m_shortcutTitle, 0, Qt::AlignTop);
    shortcutRow->addWidget(m_shortcutRecorder);
    shortcutRow->addStretch();
    layout->addLayout(shortcutRow);
    if (m_desktop.globalShortcut) {
        m_shortcutOffer = new ShortcutWayOffer(*m_desktop.globalShortcut, page);
        m_shortcutOffer->setMaximumWidth(440);
        layout->addWidget(m_shortcutOffer, 0, Qt::AlignHCenter);
        connect(m_shortcutOffer, &ShortcutWayOffer::agreementChanged, this, &OnboardingView::refresh);
    }
    m_startAtLogin = new QCheckBox(page);
    m_startAtLogin->setChecked(true);
    layout->addWidget(m_startAtLogin, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

void OnboardingView::retranslate()
{
    const QString shortcut = shortcutText();
    m_language->setText(InterfaceLanguage::instance().isAmharic() ? QStringLiteral("English") : QStringLiteral("አማርኛ"));
    m_back->setToolTip(tr("Back"));
    m_back->setAccessibleName(tr("Back"));
    m_welcomeTitle->setText(QStringLiteral("Meravox"));
    m_tagline->setText(tr("Meravox — write with your voice"));
    m_welcomeLine->setText(tr("Speak in any app and the text lands where your cursor is. Amharic first."));
    m_stepsTitle->setText(tr("How it works"));
    m_stepTitles[0]->setText(tr("Press %1").arg(shortcut));
    m_stepLines[0]->setText(tr("In any app — Firefox, Slack, LibreOffice. Meravox stays in the system tray."));
    m_stepTitles[1]->setText(tr("Say what you mean"));
    m_stepLines[1]->setText(tr("A small bar shows it's listening."));
    m_stepTitles[2]->setText(tr("Press %1 again").arg(shortcut));
    m_stepLines[2]->setText(tr("The text is typed straight in where your cursor was."));
    m_privacyTitle->setText(tr("Your recordings"));
    m_privacyLine->setText(tr("Your choice, and you can change it any time in Settings."));
    m_keepPrivate->setText(tr("Keep them private"));
    m_keepPrivate->setSubtitle(tr("Your audio is never kept for training."));
    m_share->setText(tr("Help Amharic grow"));
    m_share->setSubtitle(tr("Your clips help improve Amharic speech recognition."));
    m_permissionsTitle->setText(tr("Two permissions"));
    m_permissionsLine->setText(tr("Meravox can't do its job without these."));
    m_micCard->setTitle(tr("Microphone"));
    m_micCard->setDetail(tr("To hear what you say."));
    m_micCard->setActionTitle(tr("Allow"));
    m_typingCard->setTitle(tr("Auto-paste into other apps"));
    m_typingCard->setDetail(tr("To type the text into the app you're using."));
    m_typingCard->setActionTitle(m_desktop.typingConsentByPortal ? tr("Allow") : tr("Open Settings"));
    m_doneTitle->setText(tr("You're all set"));
    m_doneLines[0]->setText(tr("Dictate in any app"));
    m_doneLines[1]->setText(tr("Amharic and English"));
    m_doneLines[2]->setText(tr("Your transcripts stay on this computer"));
    m_shortcutTitle->setText(tr("Shortcut"));
    m_startAtLogin->setText(tr("Start automatically at login"));
    m_dots->setIndex(m_page);
    refresh();
}

void OnboardingView::refresh()
{
    m_back->setVisible(m_page > 0);
    m_dots->setIndex(m_page);
    m_pages->setCurrentIndex(m_page);

    refreshPermissions();

    switch (m_page) {
    case 0:
        m_bottom->setText(tr("Get started"));
        break;
    case lastPage:
        m_bottom->setText(tr("Start dictating"));
        break;
    case permissionsPage:
        m_bottom->setText(permissionsDone() ? tr("Continue") : tr("Waiting for permissions…"));
        break;
    default:
        m_bottom->setText(tr("Continue"));
        break;
    }
    m_bottom->setEnabled(m_page != permissionsPage || permissionsDone());
    // Where the desktop keeps the shortcut, a chord is recorded only once it may be set there.
    m_shortcutRecorder->setVisible(!m_desktop.globalShortcut || m_desktop.globalShortcut->isAvailable());
    if (m_shortcutOffer)
        m_shortcutOffer->refresh();
    m_caption->setText(m_page == permissionsPage ? tr("This continues on its own once both are granted.") : QString());
}

void OnboardingView::refreshPermissions()
{
    const bool checking = isCheckingMicrophone();
    m_micCard->setGranted(m_micGranted);
    m_micCard->setActionEnabled(!checking);
    m_micMeter->setVisible(checking);
    if (checking)
        m_micNote->setText(tr("Say a few words…"));
    else if (m_micSilent && !m_micGranted)
        m_micNote->setText(tr("Nothing was heard. Check the microphone in your system's Sound settings."));
    else
        m_micNote->setText(tr("No microphone was found. Connect one or choose it in your system's Sound settings."));
    m_micNote->setVisible(!m_micGranted);
    {
        QPalette palette = m_micNote->palette();
        palette.setColor(QPalette::WindowText,
            checking ? PopoverStyle::secondary(this->palette())
                     : Appearance::warningOrange(Appearance::isDark(this->palette())));
        m_micNote->setPalette(palette);
    }
    m_typingCard->setGranted(m_axGranted);
    m_typingNote->setText(
        tr("This desktop doesn't let Meravox type into other apps. Your text will be copied for you to paste."));
    m_typingNote->setVisible(!m_axGranted && !m_desktop.askTypingConsent);
}

bool OnboardingView::permissionsDone() const
{
    // Where typing cannot even be asked for, Meravox still works (it copies the text), so the
    // page must not hold the user forever.
    return m_micGranted && (m_axGranted || !m_desktop.askTypingConsent);
}

bool OnboardingView::isCheckingMicrophone() const
{
    return m_micCheck && m_micCheck->isRunning();
}

void OnboardingView::setPage(int page)
{
    page = std::clamp(page, 0, lastPage);
    if (page == m_page)
        return;
    m_page = page;
    refresh();
    fadeIn(m_pages->currentWidget());
}

void OnboardingView::fadeIn(QWidget* page)
{
    if (m_reduceMotion || !isVisible())
        return;
    auto* effect = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(int(fadeDuration.count()));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // The effect goes with the animation, so the settled page paints without it.
    connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    fade->start();
}

void OnboardingView::advance()
{
    if (m_page == permissionsPage && !permissionsDone())
        return;
    if (m_page < lastPage) {
        setPage(m_page + 1);
        return;
    }
    // A failure is not worth a word here (the Settings switch reports it); the log keeps it.
    if (m_startAtLogin->isChecked() && m_desktop.loginItem) {
        if (const auto registered = m_desktop.loginItem->registerItem(); !registered)
            qCInfo(lcMeravox) << "start at login unavailable:" << registered.error().description();
    }
    emit finished();
}

bool OnboardingView::startAtLogin() const
{
    return m_startAtLogin->isChecked();
}

void OnboardingView::setStartAtLogin(bool on)
{
    m_startAtLogin->setChecked(on);
}

void OnboardingView::pollPermissions()
{
    m_micGranted = m_micHeard || (m_desktop.microphonePresent && m_desktop.microphonePresent());
    m_axGranted = m_desktop.typingAllowed && m_desktop.typingAllowed();
    refresh();
    if (m_page == permissionsPage && m_micGranted && m_axGranted)
        setPage(lastPage);
}

void OnboardingView::checkMicrophone()
{
    if (isCheckingMicrophone())
        return;
    m_micCheck = std::make_unique<MicrophoneCheck>(m_desktop.makeRecorder);
    connect(m_micCheck.get(), &MicrophoneCheck::finished, this, &OnboardingView::microphoneChecked);
    m_micSilent = false;
    if (m_micCheck->start())
        m_micMeter->setSample(m_micCheck->recorder()->meterSource());
    else
        m_micCheck.reset();
    refresh();
}

void OnboardingView::microphoneChecked(bool heard)
{
    m_micMeter->setSample({});
    m_micMeter->hide();
    m_micHeard = m_micHeard || heard;
    m_micSilent = !heard;
    // Not now: the check is still unwinding from its own signal.
    QTimer::singleShot(0, this, [this] {
        if (m_micCheck && !m_micCheck->isRunning())
            m_micCheck.reset();
        pollPermissions();
    });
}

void OnboardingView::switchLanguage()
{
    InterfaceLanguage::instance().setLanguage(
        InterfaceLanguage::instance().isAmharic() ? QStringLiteral("en") : QStringLiteral("am"));
}

void OnboardingView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void OnboardingView::showEvent(QShowEvent* event)
{
    m_poll.start();
    QWidget::showEvent(event);
}

void OnboardingView::hideEvent(QHideEvent* event)
{
    m_poll.stop();
    QWidget::hideEvent(event);
}

void OnboardingView::mousePressEvent(QMouseEvent* event)
{
    // The window has no title to hold: its background moves it.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}

QLabel* OnboardingView::pageTitle(int page) const
{
    switch (page) {
    case 0:
        return m_welcomeTitle;
    case 1:
        return m_stepsTitle;
    case 2:
        return m_privacyTitle;
    case 3:
        return m_permissionsTitle;
    default:
        return m_doneTitle;
    }
}

QWidget* OnboardingView::pageWidget(int page) const
{
    return m_pages->widget(page);
}

QLabel* OnboardingView::stepTitle(int step) const
{
    return m_stepTitles[step];
}

QLabel* OnboardingView::stepLine(int step) const
{
    return m_stepLines[step];
}
