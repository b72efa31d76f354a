/*
 * Runs the setup walk-through: a top bar with back, progress dots and language buttons, a stack of
 * the five pages, and a bottom button with a caption. m_page is the central state. setPage clamps
 * and stores it, and refresh pushes it to the back button, dots and stack, then asks the current
 * page for its button text, caption and whether the user may go on. A page's stateChanged and a
 * language change both lead to refresh. The bottom button advances one page at a time; on the
 * shortcut page it registers start at login if chosen and then emits finished.
 */
#include "app/ui/onboarding/OnboardingView.h"

#include "app/platform/LoginItem.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/onboarding/PrivacyPage.h"
#include "app/ui/onboarding/ProgressDots.h"
#include "app/ui/onboarding/ShortcutPage.h"
#include "app/ui/onboarding/StepsPage.h"
#include "app/ui/onboarding/TypingPage.h"
#include "app/ui/onboarding/WelcomePage.h"
#include "app/ui/popover/PopoverStyle.h"
#include "kit/log/Log.h"
#include "kit/store/InterfaceLanguage.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// 4, the index of the shortcut page; page indices are the enum's values.
constexpr int lastIndex = onboardingPageCount - 1;

int indexOf(OnboardingPage page)
{
    return static_cast<int>(page);
}

} // namespace

OnboardingView::OnboardingView(Desktop desktop, QWidget* parent)
    : QWidget(parent)
    , m_desktop(std::move(desktop))
{
    setAutoFillBackground(true);

    m_back = new QPushButton(
        Symbol::icon(QStringLiteral("chevron.left"), palette().color(QPalette::ButtonText)), QString(), this);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setFlat(true);
    m_back->setFixedSize(32, 28);
    m_dots = new ProgressDots(onboardingPageCount, this);
    m_language = new QPushButton(this);
    m_language->setObjectName(QStringLiteral("language"));
    m_language->setFlat(true);
    // Equal side columns keep the dots centred whatever the back and language buttons measure.
    auto* topBar = new QGridLayout;
    topBar->addWidget(m_back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    topBar->addWidget(m_dots, 0, 1, Qt::AlignCenter);
    topBar->addWidget(m_language, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    topBar->setColumnStretch(0, 1);
    topBar->setColumnStretch(2, 1);
    // The back button is hidden on the welcome page but keeps its space, so the dots do not shift
    // between pages.
    QSizePolicy keepRoom = m_back->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_back->setSizePolicy(keepRoom);

    auto* welcome = new WelcomePage(this);
    auto* steps = new StepsPage(this);
    auto* privacy = new PrivacyPage(this);
    m_typing = new TypingPage(m_desktop, this);
    m_shortcut = new ShortcutPage(m_desktop.globalShortcut, this);
    // This order must match OnboardingPage's, because pageView and the stack index both use the
    // enum value.
    m_pages = {welcome, steps, privacy, m_typing, m_shortcut};
    m_stack = new QStackedWidget(this);
    for (OnboardingPageView* page : m_pages) {
        m_stack->addWidget(page);
        connect(page, &OnboardingPageView::stateChanged, this, &OnboardingView::refresh);
    }
    // The typing page may move the setup on by itself once both permissions are held, but only
    // while it is the page on screen.
    connect(m_typing, &TypingPage::bothHeld, this, [this] {
        if (m_page == OnboardingPage::typing)
            setPage(OnboardingPage::shortcut);
    });

    m_bottom = new QPushButton(this);
    m_bottom->setObjectName(QStringLiteral("next"));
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
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setFont(Appearance::font(font(), 12));
    {
        QPalette secondary = m_caption->palette();
        secondary.setColor(QPalette::WindowText, PopoverStyle::secondary(palette()));
        m_caption->setPalette(secondary);
    }
    m_caption->setAlignment(Qt::AlignHCenter);
    // A single line of fixed height, so the button does not move when one page has a caption and
    // the next has none.
    m_caption->setWordWrap(false);
    m_caption->setFixedHeight(QFontMetrics(m_caption->font()).height() + 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 14, 24, 18);
    layout->setSpacing(10);
    layout->addLayout(topBar);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_bottom);
    layout->addWidget(m_caption);

    connect(m_back, &QPushButton::clicked, this,
        [this] { setPage(static_cast<OnboardingPage>(std::max(indexOf(m_page) - 1, 0))); });
    connect(m_language, &QPushButton::clicked, this, [] {
        InterfaceLanguage& language = InterfaceLanguage::instance();
        // Switches the language code between "en" and "am"; this view's texts are then re-read in
        // changeEvent on LanguageChange.
        language.setLanguage(language.isAmharic() ? QStringLiteral("en") : QStringLiteral("am"));
    });
    connect(m_bottom, &QPushButton::clicked, this, &OnboardingView::advance);
    // Sets the first texts and, through refresh, the first page's state.
    retranslate();
}

OnboardingView::~OnboardingView() = default;

OnboardingPageView* OnboardingView::pageView(OnboardingPage page) const
{
    // at throws for an index outside the five pages; setPage clamps, so m_page stays within range.
    return m_pages.at(static_cast<std::size_t>(indexOf(page)));
}

void OnboardingView::retranslate()
{
    // The button names the other language, e.g. English while the interface is in Amharic.
    m_language->setText(InterfaceLanguage::instance().isAmharic() ? QStringLiteral("English") : QStringLiteral("አማርኛ"));
    m_back->setToolTip(tr("Back"));
    m_back->setAccessibleName(tr("Back"));
    refresh();
}

void OnboardingView::refresh()
{
    m_back->setVisible(m_page != OnboardingPage::welcome);
    m_dots->setIndex(indexOf(m_page));
    m_stack->setCurrentIndex(indexOf(m_page));
    // Every page re-reads its sources, not only the current one, so each page is up to date when
    // the user reaches it.
    for (OnboardingPageView* page : m_pages)
        page->refresh();
    const OnboardingPageView* current = pageView(m_page);
    m_bottom->setText(current->buttonText());
    m_bottom->setEnabled(current->canGoOn());
    m_caption->setText(current->caption());
}

void OnboardingView::setPage(OnboardingPage page)
{
    // Clamped to 0…4. Setting the page already shown does nothing and starts no fade.
    page = static_cast<OnboardingPage>(std::clamp(indexOf(page), 0, lastIndex));
    if (page == m_page)
        return;
    m_page = page;
    refresh();
    fadeIn(m_stack->currentWidget());
}

void OnboardingView::fadeIn(QWidget* page)
{
    // No fade when motion is reduced or while the view is hidden.
    if (m_reduceMotion || !isVisible())
        return;
    // The effect is a child of the page and the animation a child of the effect. Replacing the
    // effect with null at the end deletes the effect and, with it, its child animation.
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
    // Repeats the rule that enables the button, so advance does nothing on a page where the user
    // may not go on.
    if (!pageView(m_page)->canGoOn())
        return;
    if (m_page != OnboardingPage::shortcut) {
        setPage(static_cast<OnboardingPage>(indexOf(m_page) + 1));
        return;
    }
    // A failure is not worth a word here (the Settings switch reports it); the log keeps it.
    if (m_shortcut->startAtLogin() && m_desktop.loginItem) {
        if (const auto registered = m_desktop.loginItem->registerItem(); !registered)
            qCInfo(lcMeravox) << "start at login unavailable:" << registered.error().description();
    }
    emit finished();
}

void OnboardingView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void OnboardingView::showEvent(QShowEvent* event)
{
    // The typing page polls only while the setup is on screen; hideEvent stops it again.
    m_typing->startPolling();
    QWidget::showEvent(event);
}

void OnboardingView::hideEvent(QHideEvent* event)
{
    m_typing->stopPolling();
    QWidget::hideEvent(event);
}

void OnboardingView::mousePressEvent(QMouseEvent* event)
{
    // The window has no title to hold: its background moves it.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        // startSystemMove hands the drag to the window system, which moves the window until the
        // button is released.
        window()->windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}
