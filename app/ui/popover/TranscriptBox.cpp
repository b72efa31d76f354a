/*
 * Shows the last transcript in a read-only, selectable text view with a copy button, or a centred
 * title and hint when there is no text. setText switches between the two, which share one grid
 * cell. copy writes to the clipboard, sets the copied flag and starts a single-shot timer whose
 * timeout clears the flag again. refreshCopyButton turns that flag into either an accent check
 * mark or the plain copy icon. Language and palette changes re-run retranslate and restyle, and
 * paintEvent draws the rounded card behind everything.
 */
#include "app/ui/popover/TranscriptBox.h"

#include "app/platform/Clipboard.h"
#include "app/ui/Appearance.h"
#include "app/ui/popover/IconButton.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 12;

} // namespace

TranscriptBox::TranscriptBox(Clipboard* clipboard, QWidget* parent)
    : QWidget(parent)
    , m_clipboard(clipboard)
{
    m_copiedTimer.setSingleShot(true);
    // A coarse timer may end the check mark up to 5 % early.
    m_copiedTimer.setTimerType(Qt::PreciseTimer);
    m_copiedTimer.setInterval(copiedMilliseconds);
    // When the timer fires, the button goes back to the copy symbol with no accent colour.
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] {
        m_copied = false;
        refreshCopyButton();
    });

    m_placeholder = new QWidget(this);
    auto* placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->setContentsMargins(20, 0, 20, 0);
    placeholderLayout->setSpacing(4);
    m_title = new QLabel(m_placeholder);
    m_hint = new QLabel(m_placeholder);
    for (QLabel* label : {m_title, m_hint}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    m_title->setFont(Appearance::font(font(), PopoverStyle::bodySize, QFont::Medium));
    m_hint->setFont(Appearance::font(font(), PopoverStyle::captionSize));
    placeholderLayout->addStretch();
    placeholderLayout->addWidget(m_title);
    placeholderLayout->addWidget(m_hint);
    placeholderLayout->addStretch();

    m_view = new QPlainTextEdit(this);
    m_view->setReadOnly(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFont(Appearance::font(font(), 14));
    // Neither the view nor its viewport fills its background, so the card painted in paintEvent
    // shows through.
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);

    m_copyButton = new IconButton(QStringLiteral("doc.on.doc"), this);
    connect(m_copyButton, &QAbstractButton::clicked, this, &TranscriptBox::copy);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 8, 6, 8);
    layout->setHorizontalSpacing(2);
    // The placeholder spans both columns so its text centres on the whole box, while the view
    // fills only the first column. setText keeps just one of them visible.
    layout->addWidget(m_placeholder, 0, 0, 1, 2);
    layout->addWidget(m_view, 0, 0);
    // In the top-right corner, beside the text rather than over it.
    layout->addWidget(m_copyButton, 0, 1, Qt::AlignTop | Qt::AlignRight);

    retranslate();
    restyle();
    // Starts in the empty state: the placeholder shows, and the view and copy button are hidden.
    setText(QString());
}

QString TranscriptBox::placeholderTitle() const
{
    return m_title->text();
}

QString TranscriptBox::placeholderHint() const
{
    return m_hint->text();
}

void TranscriptBox::setText(const QString& text)
{
    // Only a changed text is reloaded and scrolled to the top, so setting the same text again
    // leaves the scroll position and selection alone.
    const bool changed = text != m_text;
    m_text = text;
    const bool empty = text.isEmpty();
    m_placeholder->setVisible(empty);
    m_view->setVisible(!empty);
    m_copyButton->setVisible(!empty);
    if (changed) {
        m_view->setPlainText(text);
        m_view->verticalScrollBar()->setValue(0);
    }
}

void TranscriptBox::copy()
{
    // With no text, nothing is copied and no check mark shows.
    if (m_text.isEmpty())
        return;
    if (m_clipboard != nullptr) {
        m_clipboard->setText(m_text, Clipboard::Purpose::copy);
    } else {
        QApplication::clipboard()->setText(m_text);
    }
    m_copied = true;
    // A second copy restarts the running timer, so the check mark gets its full 1200 ms again.
    m_copiedTimer.start();
    refreshCopyButton();
}

void TranscriptBox::refreshCopyButton()
{
    m_copyButton->setSystemName(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    m_copyButton->setSymbolColor(m_copied ? std::optional(PopoverStyle::accent(palette())) : std::nullopt);
}

void TranscriptBox::retranslate()
{
    m_title->setText(tr("Your words appear here"));
    // Tray icons take no drops, and the popover closes when a drag starts in another window.
    m_hint->setText(tr("or drop an audio file on the Meravox window"));
    m_copyButton->setHelp(tr("Copy"));
}

void TranscriptBox::restyle()
{
    // Only the roles set here are fixed; the rest keeps following the popover's palette.
    QPalette secondary;
    secondary.setColor(QPalette::WindowText, PopoverStyle::secondary(palette()));
    m_title->setPalette(secondary);
    m_hint->setPalette(secondary);
    QPalette text;
    text.setColor(QPalette::Base, Qt::transparent);
    m_view->setPalette(text);
    // The check mark's accent colour is read from the palette, so the button is refreshed after a
    // palette change.
    refreshCopyButton();
}

void TranscriptBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void TranscriptBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel keeps the 1-pixel hairline inside the widget instead of
    // half-clipped at its edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(PopoverStyle::hairline(palette()), 1));
    painter.setBrush(PopoverStyle::card(palette()));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
}
