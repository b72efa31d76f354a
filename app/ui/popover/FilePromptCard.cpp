/*
 * Shows AppState's pending file prompt as a card with the file name, a message with the file's
 * length and the time left, and Cancel and Transcribe buttons. Each button reports its answer to
 * the file job queue. The card re-reads the prompt when AppState signals a change and
 * re-translates on language change. It rebuilds its button style sheets on palette change and
 * re-elides the name on resize. paintEvent draws the card background and the hourglass beside the
 * name.
 */
#include "app/ui/popover/FilePromptCard.h"

#include "app/core/FileJobQueue.h"
#include "app/core/FileJobs.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int margin = 14;
constexpr int symbolSide = 20;
constexpr qreal cornerRadius = 12;

} // namespace

FilePromptCard::FilePromptCard(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
{
    m_fileName = new QLabel(this);
    m_fileName->setFont(Appearance::font(font(), PopoverStyle::captionSize));
    // The ignored horizontal policy lets the layout give the label any width, so a long name never
    // widens the card. elideFileName then fits the text to the width it gets.
    m_fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setFont(Appearance::font(font(), PopoverStyle::bodySize));
    m_cancel = new QPushButton(this);
    m_transcribe = new QPushButton(this);
    for (QPushButton* button : {m_cancel, m_transcribe}) {
        button->setFont(Appearance::font(font(), PopoverStyle::calloutSize, QFont::Medium));
        button->setCursor(Qt::PointingHandCursor);
    }
    m_transcribe->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_appState.fileJobs().answerFilePrompt(false); });
    connect(m_transcribe, &QPushButton::clicked, this, [this] { m_appState.fileJobs().answerFilePrompt(true); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_transcribe);

    auto* layout = new QVBoxLayout(this);
    // The hourglass sits in the left margin.
    layout->setContentsMargins(margin + symbolSide + 10, margin, margin, margin);
    layout->setSpacing(6);
    // Stretches above and below centre the block vertically when the card is taller than its
    // content.
    layout->addStretch();
    layout->addWidget(m_fileName);
    layout->addWidget(m_message);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(&m_appState, &AppState::pendingFilePromptChanged, this, &FilePromptCard::refresh);
    restyle();
    // Both run once here, because the signal and the change events only cover later updates.
    refresh();
}

QString FilePromptCard::fileName() const
{
    const auto prompt = m_appState.pendingFilePrompt();
    return prompt ? prompt->fileName : QString();
}

QString FilePromptCard::message() const
{
    return m_message->text();
}

void FilePromptCard::refresh()
{
    const auto prompt = m_appState.pendingFilePrompt();
    // With no pending prompt the card keeps its previous texts.
    if (!prompt)
        return;
    const QString length = FileJobs::minutesSeconds(prompt->fileSeconds);
    const QString allowed = FileJobs::minutesSeconds(prompt->allowedSeconds);
    m_message->setText(tr("This note is %1. You have %2 left today.").arg(length, allowed));
    m_cancel->setText(tr("Cancel"));
    // The same allowance appears in the message and on the Transcribe button.
    m_transcribe->setText(tr("Transcribe first %1").arg(allowed));
    m_fileName->setToolTip(prompt->fileName);
    elideFileName();
}

void FilePromptCard::elideFileName()
{
    // A label that has not been laid out yet has width 0. 240 px is used then, and resizeEvent
    // elides again once the card is resized.
    const int width = m_fileName->width() > 0 ? m_fileName->width() : 240;
    // The name is read from AppState, not from the label, so each elision starts from the full
    // name.
    m_fileName->setText(QFontMetrics(m_fileName->font()).elidedText(fileName(), Qt::ElideMiddle, width));
}

void FilePromptCard::restyle()
{
    const QPalette& p = palette();
    QPalette secondary;
    secondary.setColor(QPalette::WindowText, PopoverStyle::secondary(p));
    m_fileName->setPalette(secondary);
    const QColor accent = PopoverStyle::accent(p);
    // Cancel's fill is a light tint of the palette, stronger on dark palettes; when pressed it
    // deepens to 0.18.
    const QColor plain = PopoverStyle::tint(p, Appearance::isDark(p) ? 0.12 : 0.08);
    const QColor plainDown = PopoverStyle::tint(p, 0.18);
    const auto rgba = [](const QColor& c) {
        // alphaF is in the 0–1 range that the style sheet's rgba() expects.
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    const QString base = QStringLiteral("QPushButton { border: none; border-radius: 7px; padding: 5px 12px; "
                                        "background: %1; color: %2; } QPushButton:pressed { background: %3; }");
    m_cancel->setStyleSheet(base.arg(rgba(plain), rgba(PopoverStyle::primary(p)), rgba(plainDown)));
    // When pressed, Transcribe uses accent.darker(115), the accent's value divided by 1.15.
    m_transcribe->setStyleSheet(base.arg(rgba(accent), QStringLiteral("white"), rgba(accent.darker(115))));
}

void FilePromptCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void FilePromptCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Re-elides on each card resize, so the name follows the label's width.
    elideFileName();
}

void FilePromptCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(PopoverStyle::hairline(palette()), 1));
    painter.setBrush(PopoverStyle::card(palette()));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    // Level with the file name.
    const int top = m_fileName->geometry().top() - 2;
    Symbol::paint(painter, QStringLiteral("hourglass"), QRectF(margin, top, symbolSide, symbolSide),
        Appearance::warningOrange(Appearance::isDark(palette())));
}
