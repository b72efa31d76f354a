/*
 * Builds the Account tab as a title, a card, a sign-in block, a signed-in block, a keyring notice
 * and an error line, then keeps them in step with the account service and the quota model. Every
 * signal from either source ends in refresh. refresh recomputes the changing texts and each
 * shown-or-hidden part from their current state, so the order in which signals arrive does not
 * matter. Button presses only call the service, and results come back through the same signals.
 * The only state the page keeps itself is whether a sign-in was started here, which decides
 * whether the waiting row shows.
 */
#include "app/ui/account/AccountView.h"

#include "app/core/QuotaModel.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/account/AccountTexts.h"
#include "app/ui/account/BusySpinner.h"
#include "app/ui/main/MvxCard.h"
#include "app/ui/popover/PopoverStyle.h"
#include "cloud/auth/AuthService.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The symbol is drawn at the parent's device pixel ratio and the label is fixed to the logical
// size, so it stays sharp on dense screens. The parent must not be null, because its ratio is
// read.
QLabel* symbolLabel(const QString& name, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbol::pixmap(name, QSize(size, size), color, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// Both roles are set so the colour holds for labels (WindowText) and push buttons (ButtonText)
// alike.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// A caption line with its symbol in front.
QWidget* symbolRow(const QString& symbol, QLabel*& label, QWidget* parent)
{
    // The label is handed back through the reference, so the caller sets text on the label and
    // hides the whole row. The caption colour is read once from the parent's palette.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QColor secondary = PopoverStyle::secondary(parent->palette());
    layout->addWidget(symbolLabel(symbol, 12, secondary, row));
    label = new QLabel(row);
    label->setFont(Appearance::font(label->font(), 12));
    setTextColor(label, secondary);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

AccountView::AccountView(AuthService& auth, QuotaModel& quota, QWidget* parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_quota(quota)
{
    auto* content = new QWidget(this);
    // The cap keeps the page at most maximumContentWidth wide, however wide the window grows.
    content->setMaximumWidth(maximumContentWidth);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addWidget(content);

    m_title = new QLabel(content);
    m_title->setFont(Appearance::font(font(), 24, QFont::Bold));

    auto* card = new MvxCard(12, content);
    auto* cardLayout = new QVBoxLayout(card);
    const QMargins shadow = MvxCard::shadowMargins();
    // Padding of 16 by 14 is added on top of the shadow margins, so the text keeps clear of the
    // card's shadow.
    cardLayout->setContentsMargins(shadow.left() + 16, shadow.top() + 14, shadow.right() + 16, shadow.bottom() + 14);
    cardLayout->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_symbol = symbolLabel(QStringLiteral("person.crop.circle.fill"), 40, PopoverStyle::accent(palette()), card);
    row->addWidget(m_symbol);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_accountLine = new QLabel(card);
    m_accountLine->setFont(Appearance::font(font(), 15, QFont::DemiBold));
    m_accountLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_planLine = new QLabel(card);
    m_planLine->setFont(Appearance::font(font(), 12));
    lines->addWidget(m_accountLine);
    lines->addWidget(m_planLine);
    row->addLayout(lines, 1);
    // refresh shows the spinner only while the service is busy, and it turns only while shown.
    m_spinner = new BusySpinner(card);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    cardLayout->addLayout(row);
    // These rows get their text and visibility from refresh, through the labels stored here.
    m_remainingRow = symbolRow(QStringLiteral("hourglass"), m_remainingLine, card);
    m_creditRow = symbolRow(QStringLiteral("clock"), m_creditLine, card);
    cardLayout->addWidget(m_remainingRow);
    cardLayout->addWidget(m_creditRow);

    const QColor buttonText = palette().color(QPalette::ButtonText);
    m_signInBlock = new QWidget(content);
    auto* signInLayout = new QVBoxLayout(m_signInBlock);
    signInLayout->setContentsMargins(0, 0, 0, 0);
    signInLayout->setSpacing(8);
    m_signInIntro = new QLabel(m_signInBlock);
    m_signInIntro->setWordWrap(true);
    m_apple = new QPushButton(Symbol::icon(QStringLiteral("apple.logo"), buttonText), QString(), m_signInBlock);
    m_google = new QPushButton(Symbol::icon(QStringLiteral("g.logo"), buttonText), QString(), m_signInBlock);
    // Both provider buttons share one height and stretch across the block.
    for (QPushButton* button : {m_apple, m_google}) {
        button->setMinimumHeight(34);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_waitingRow = new QWidget(m_signInBlock);
    auto* waiting = new QHBoxLayout(m_waitingRow);
    waiting->setContentsMargins(0, 0, 0, 0);
    m_waitingLabel = new QLabel(m_waitingRow);
    m_waitingLabel->setWordWrap(true);
    setTextColor(m_waitingLabel, PopoverStyle::secondary(palette()));
    m_cancel = new QPushButton(m_waitingRow);
    waiting->addWidget(m_waitingLabel, 1);
    waiting->addWidget(m_cancel);
    signInLayout->addWidget(m_signInIntro);
    signInLayout->addWidget(m_apple);
    signInLayout->addWidget(m_google);
    signInLayout->addWidget(m_waitingRow);

    m_signedInBlock = new QWidget(content);
    auto* signedIn = new QVBoxLayout(m_signedInBlock);
    signedIn->setContentsMargins(0, 0, 0, 0);
    signedIn->setSpacing(8);
    auto* buttons = new QHBoxLayout;
    m_signOut = new QPushButton(m_signedInBlock);
    m_delete = new QPushButton(m_signedInBlock);
    // Only the delete button takes the recording red, marking it apart from sign-out.
    setTextColor(m_delete, Appearance::recordingRed());
    buttons->addWidget(m_signOut);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    m_deleteCaption = new QLabel(m_signedInBlock);
    m_deleteCaption->setFont(Appearance::font(font(), 12));
    m_deleteCaption->setWordWrap(true);
    setTextColor(m_deleteCaption, PopoverStyle::secondary(palette()));
    signedIn->addLayout(buttons);
    signedIn->addWidget(m_deleteCaption);

    m_error = new QLabel(content);
    m_error->setWordWrap(true);
    m_error->setFont(Appearance::font(font(), 13));
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColor(m_error, Appearance::recordingRed());

    m_keyringRow = new QWidget(content);
    auto* keyring = new QHBoxLayout(m_keyringRow);
    keyring->setContentsMargins(0, 0, 0, 0);
    keyring->setSpacing(8);
    m_keyringLabel = new QLabel(m_keyringRow);
    m_keyringLabel->setWordWrap(true);
    m_keyringLabel->setFont(Appearance::font(font(), 12));
    setTextColor(m_keyringLabel, PopoverStyle::secondary(palette()));
    m_unlockKeyring = new QPushButton(m_keyringRow);
    keyring->addWidget(m_keyringLabel, 1);
    keyring->addWidget(m_unlockKeyring, 0, Qt::AlignVCenter);

    // The order here is the order on the page. Only one of the sign-in and signed-in blocks is
    // visible at a time, and the final stretch pushes everything to the top.
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(m_title);
    layout->addWidget(card);
    layout->addWidget(m_signInBlock);
    layout->addWidget(m_signedInBlock);
    layout->addWidget(m_keyringRow);
    layout->addWidget(m_error);
    layout->addStretch();

    connect(m_apple, &QPushButton::clicked, this, [this] { signIn(QStringLiteral("apple")); });
    connect(m_google, &QPushButton::clicked, this, [this] { signIn(QStringLiteral("google")); });
    // Cancel goes straight to the service. The waiting row goes away through isBusyChanged, not
    // here.
    connect(m_cancel, &QPushButton::clicked, &m_auth, &AuthService::cancelSignIn);
    // The tasks run on without the page; the service publishes how they end.
    connect(m_signOut, &QPushButton::clicked, &m_auth, [this] { m_auth.signOut(); });
    connect(m_delete, &QPushButton::clicked, &m_auth, [this] { m_auth.deleteAccount(); });

    // Every change in the service or the quota model recomputes the whole page.
    connect(&m_auth, &AuthService::accountChanged, this, &AccountView::refresh);
    connect(&m_auth, &AuthService::accountEmailChanged, this, &AccountView::refresh);
    connect(&m_auth, &AuthService::lastErrorChanged, this, &AccountView::refresh);
    // When the service stops being busy, any sign-in started here is over, whether it succeeded,
    // failed or was cancelled, so the waiting row goes away.
    connect(&m_auth, &AuthService::isBusyChanged, this, [this] {
        if (!m_auth.isBusy())
            m_signingIn = false;
        refresh();
    });
    connect(&m_quota, &QuotaModel::changed, this, &AccountView::refresh);
    // The keyring's own prompt asks; the page only follows what the service publishes.
    connect(m_unlockKeyring, &QPushButton::clicked, &m_auth, [this] { m_auth.unlockKeyring(); });
    connect(&m_auth, &AuthService::keyringLockedChanged, this, &AccountView::refresh);
    // retranslate ends in refresh, so the page is filled in before it is first shown.
    retranslate();
}

void AccountView::signIn(const QString& provider)
{
    // The flag is set before the call, so if the service signals busy from inside signIn, refresh
    // already sees the sign-in as started here.
    m_signingIn = true;
    m_auth.signIn(provider);
    // A sign-in that could not even start has ended by now.
    if (!m_auth.isBusy())
        m_signingIn = false;
    refresh();
}

void AccountView::retranslate()
{
    m_title->setText(tr("Account"));
    // The 7 and 3 minutes match the fallbacks in AccountTexts::planLine, so they change together.
    m_signInIntro->setText(tr("Create a free account to get 7 minutes a day (3 without). No password needed."));
    m_apple->setText(tr("Continue with Apple"));
    m_google->setText(tr("Continue with Google"));
    m_waitingLabel->setText(tr("Finish signing in in your web browser…"));
    m_cancel->setText(tr("Cancel"));
    m_signOut->setText(tr("Sign out"));
    m_delete->setText(tr("Delete account"));
    m_deleteCaption->setText(tr("Deleting your account can't be undone."));
    m_keyringLabel->setText(tr("Your sign-in isn't kept between runs: the system keyring is locked."));
    m_unlockKeyring->setText(tr("Unlock keyring…"));
    // Texts that depend on state are translated inside AccountTexts, so refresh rebuilds them in
    // the new language.
    refresh();
}

void AccountView::refresh()
{
    const bool signedIn = m_auth.isSignedIn();
    const bool busy = m_auth.isBusy();
    m_accountLine->setText(AccountTexts::accountLine(m_auth.account(), m_auth.accountEmail()));
    // The plan line depends on the signed-in state only when the quota has no stored tier.
    m_planLine->setText(AccountTexts::planLine(m_quota.tier(), m_quota.limitSeconds(), signedIn));
    m_spinner->setVisible(busy);

    const std::optional<QString> remaining
        = AccountTexts::remainingLine(m_quota.remainingSeconds(), m_quota.limitSeconds());
    m_remainingLine->setText(remaining.value_or(QString()));
    // A row without a line is hidden and its text cleared, so no stale figure stays behind.
    m_remainingRow->setVisible(remaining.has_value());
    const std::optional<QString> credit = AccountTexts::creditLine(m_quota.creditSeconds());
    m_creditLine->setText(credit.value_or(QString()));
    m_creditRow->setVisible(credit.has_value());

    // Exactly one of the two blocks shows, decided by isSignedIn.
    m_signInBlock->setVisible(!signedIn);
    m_apple->setEnabled(!busy);
    m_google->setEnabled(!busy);
    // The waiting row needs both conditions, so a sign-out or deletion in progress makes the
    // spinner turn without it.
    m_waitingRow->setVisible(m_signingIn && busy);
    m_signedInBlock->setVisible(signedIn);
    // One account operation at a time: a second press while one runs would only race it.
    m_signOut->setEnabled(!busy);
    m_delete->setEnabled(!busy);

    m_keyringRow->setVisible(m_auth.isKeyringLocked());

    const QString error = m_auth.lastError();
    m_error->setText(error);
    // An empty last error hides the label.
    m_error->setVisible(!error.isEmpty());
}

void AccountView::changeEvent(QEvent* event)
{
    // A new translator in the application sends LanguageChange, and retranslate rebuilds every
    // text.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void AccountView::showEvent(QShowEvent* event)
{
    // The snapshot may have been written by another process since.
    m_quota.reload();
    // The keyring may have been unlocked elsewhere since (asked without a prompt).
    m_auth.recheckKeyring();
    QWidget::showEvent(event);
}
