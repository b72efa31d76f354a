/*
 * Builds the Dictate tab and keeps it in step with the app state. A stack under the mic button
 * shows one of four pages chosen by the status kind, and the editor holds the last transcript for
 * correction. Two strings are kept: m_text follows the editor, and m_rawText holds the transcript
 * as delivered or as last learned. copy compares them to learn corrections before copying. Status
 * and file-job signals go to refreshState and refreshButtons, and a new transcript replaces the
 * editor text through takeTranscript.
 */
#include "app/ui/dictate/DictateView.h"

#include "app/audio/Recorder.h"
#include "app/core/AppState.h"
#include "app/core/QuotaModel.h"
#include "app/platform/Clipboard.h"
#include "app/platform/GlobalShortcut.h"
#include "app/platform/Platform.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/VoiceMeter.h"
#include "app/ui/dictate/MicButton.h"
#include "app/ui/editor/AmharicTextEditor.h"
#include "app/ui/main/MvxCard.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SettingsNotifier.h"
#include "kit/text/LearnedCorrections.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Kind = AppState::AppStatus::Kind;

// The symbol is drawn at the parent's device pixel ratio on a label fixed to the logical size, so
// the parent must not be null.
QLabel* symbolLabel(const QString& name, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbol::pixmap(name, QSize(size, size), color, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

DictateView::DictateView(
    AppState& appState, Clipboard& clipboard, VoiceMeterEngine::SampleSource meter, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_clipboard(clipboard)
{
    // The cap keeps the page at most maximumContentWidth wide in a wide window.
    auto* content = new QWidget(this);
    content->setMaximumWidth(maximumContentWidth);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addWidget(content);

    m_heading = new QLabel(content);
    m_heading->setFont(Appearance::font(font(), 24, QFont::Bold));
    m_heading->setAlignment(Qt::AlignHCenter);
    m_instruction = new QLabel(content);
    m_instruction->setAlignment(Qt::AlignHCenter);
    m_instruction->setWordWrap(true);
    m_instruction->setForegroundRole(QPalette::PlaceholderText);

    m_micButton = new MicButton(appState, content);

    m_stateStack = new QStackedWidget(content);
    // The fixed height keeps the editor below from moving when the stack switches between meter,
    // progress, error and idle line.
    m_stateStack->setFixedHeight(40);
    m_voiceMeter = new VoiceMeter(m_stateStack);
    m_voiceMeter->setBarWidth(4);
    m_voiceMeter->setBarSpacing(3);
    m_voiceMeter->setColor(Appearance::recordingRed());
    // The meter reads its samples from the moved-in source.
    m_voiceMeter->setSample(std::move(meter));
    m_transcribingRow = new QWidget(m_stateStack);
    auto* transcribing = new QHBoxLayout(m_transcribingRow);
    transcribing->setContentsMargins(0, 0, 0, 0);
    transcribing->addStretch();
    transcribing->addWidget(
        symbolLabel(QStringLiteral("ellipsis"), 16, palette().color(QPalette::PlaceholderText), m_transcribingRow));
    m_transcribingLabel = new QLabel(m_transcribingRow);
    m_transcribingLabel->setForegroundRole(QPalette::PlaceholderText);
    transcribing->addWidget(m_transcribingLabel);
    transcribing->addStretch();
    m_errorBox = new QWidget(m_stateStack);
    auto* errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->addStretch();
    auto* errorPill = new QWidget(m_errorBox);
    errorPill->setObjectName(QStringLiteral("dictateErrorBox"));
    // The selector names the pill, so the tint and rounded corners do not cascade to the symbol
    // and label inside it.
    errorPill->setStyleSheet(
        QStringLiteral("#dictateErrorBox { background: rgba(229, 72, 77, 0.12); border-radius: 8px; }"));
    auto* errorInner = new QHBoxLayout(errorPill);
    errorInner->setContentsMargins(10, 4, 10, 4);
    errorInner->addWidget(
        symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 14, Appearance::recordingRed(), errorPill));
    m_errorLabel = new QLabel(errorPill);
    m_errorLabel->setWordWrap(true);
    QPalette errorPalette = m_errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, Appearance::recordingRed());
    m_errorLabel->setPalette(errorPalette);
    errorInner->addWidget(m_errorLabel);
    errorRow->addWidget(errorPill);
    errorRow->addStretch();
    m_idleLabel = new QLabel(m_stateStack);
    m_idleLabel->setAlignment(Qt::AlignCenter);
    m_idleLabel->setWordWrap(true);
    m_idleLabel->setForegroundRole(QPalette::PlaceholderText);
    // refreshState switches pages by widget, not by index, so this order only decides which page
    // is current before the first refreshState.
    m_stateStack->addWidget(m_voiceMeter);
    m_stateStack->addWidget(m_transcribingRow);
    m_stateStack->addWidget(m_errorBox);
    m_stateStack->addWidget(m_idleLabel);

    m_editorCard = new MvxCard(12, content);
    auto* cardLayout = new QVBoxLayout(m_editorCard);
    // The editor fills the card inside its shadow margins.
    cardLayout->setContentsMargins(MvxCard::shadowMargins());
    m_editor = new AmharicTextEditor(m_editorCard);
    m_editor->setMinimumHeight(140);
    cardLayout->addWidget(m_editor);
    // The empty state is a child laid over the editor that lets mouse events through. eventFilter
    // resizes it whenever the editor is resized.
    m_emptyState = new QWidget(m_editor);
    m_emptyState->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->addStretch();
    empty->addWidget(
        symbolLabel(QStringLiteral("waveform.circle"), 28, palette().color(QPalette::PlaceholderText), m_emptyState), 0,
        Qt::AlignHCenter);
    m_emptyTitle = new QLabel(m_emptyState);
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyTitle->setForegroundRole(QPalette::PlaceholderText);
    m_emptyTitle->setFont(Appearance::font(font(), 15, QFont::Medium));
    m_emptyHint = new QLabel(m_emptyState);
    m_emptyHint->setAlignment(Qt::AlignHCenter);
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setForegroundRole(QPalette::PlaceholderText);
    empty->addWidget(m_emptyTitle);
    empty->addWidget(m_emptyHint);
    empty->addStretch();
    m_editor->installEventFilter(this);

    const QColor buttonSymbol = palette().color(QPalette::ButtonText);
    m_audioFileButton
        = new QPushButton(Symbol::icon(QStringLiteral("waveform.badge.plus"), buttonSymbol), QString(), content);
    m_copyButton = new QPushButton(
        Symbol::icon(QStringLiteral("doc.on.doc"), palette().color(QPalette::HighlightedText)), QString(), content);
    m_copyButton->setDefault(true);
    m_copyButton->setAutoDefault(false);
    {
        // The prominent style: the accent colour.
        QPalette prominent = m_copyButton->palette();
        prominent.setColor(QPalette::Button, palette().color(QPalette::Highlight));
        prominent.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
        m_copyButton->setPalette(prominent);
    }
    m_clearButton = new QPushButton(Symbol::icon(QStringLiteral("trash"), buttonSymbol), QString(), content);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_audioFileButton);
    buttons->addStretch();
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_copyButton);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_heading);
    layout->addWidget(m_instruction);
    layout->addSpacing(12);
    layout->addWidget(m_micButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_stateStack);
    layout->addWidget(m_editorCard, 1);
    layout->addLayout(buttons);

    // The page only announces the request, and choosing the file happens outside it.
    connect(m_audioFileButton, &QPushButton::clicked, this, &DictateView::audioFileRequested);
    connect(m_copyButton, &QPushButton::clicked, this, &DictateView::copy);
    connect(m_clearButton, &QPushButton::clicked, this, &DictateView::clear);
    // Typing updates only m_text, and m_rawText stays as it was, so copy can tell what the user
    // changed.
    connect(m_editor, &AmharicTextEditor::textEdited, this, [this](const QString& text) {
        m_text = text;
        refreshButtons();
    });
    // Status changes drive both the state line and the buttons. A file note changes only the idle
    // text, and a file job only the audio button.
    connect(&appState, &AppState::statusChanged, this, &DictateView::refreshState);
    connect(&appState, &AppState::fileNoteChanged, this, &DictateView::refreshState);
    connect(&appState, &AppState::statusChanged, this, &DictateView::refreshButtons);
    connect(&appState, &AppState::fileJobActiveChanged, this, &DictateView::refreshButtons);
    connect(&appState, &AppState::lastTranscriptChanged, this, &DictateView::takeTranscript);
    // A new shortcut in the settings reaches the instruction through retranslate.
    SettingsNotifier::instance().watch(SharedStore::Key::shortcut, this, [this] { retranslate(); });
    retranslate();
    // Picks up a transcript that already exists when the page is built.
    takeTranscript();
}

void DictateView::retranslate()
{
    m_heading->setText(tr("Speak, we'll write it"));
    m_instruction->setText(tr("Press %1 to dictate into any app, or drop an audio file here.")
                               .arg(GlobalShortcut::storedShortcut().toString(QKeySequence::PortableText)));
    m_transcribingLabel->setText(tr("Transcribing…"));
    m_emptyTitle->setText(tr("Your transcript appears here"));
    m_emptyHint->setText(tr("or drop an audio file anywhere in this window"));
    m_audioFileButton->setText(tr("Audio file…"));
    m_audioFileButton->setToolTip(tr("Transcribe an audio file — you can also drop one anywhere in this window"));
    m_copyButton->setText(tr("Copy"));
    m_clearButton->setText(tr("Clear"));
    // The idle line's fallback prompt is translated inside refreshState, so it is rebuilt here
    // too.
    refreshState();
}

void DictateView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void DictateView::showEvent(QShowEvent* event)
{
    // Each show replaces the editor text with the app state's last transcript, and rereads the
    // quota for the page's other readers.
    QWidget::showEvent(event);
    takeTranscript();
    m_appState.quota().reload();
}

bool DictateView::eventFilter(QObject* watched, QEvent* event)
{
    // Only the editor's resizes are acted on, and the base filter returns false, so the editor
    // still receives every event.
    if (watched == m_editor && event->type() == QEvent::Resize)
        m_emptyState->setGeometry(m_editor->rect());
    return QWidget::eventFilter(watched, event);
}

QString DictateView::stateLine() const
{
    const AppState::AppStatus status = m_appState.status();
    // Recording shows the meter, which has no text, so the line is empty.
    switch (status.kind) {
    case Kind::recording:
        return {};
    case Kind::transcribing:
        return m_transcribingLabel->text();
    case Kind::error:
        return status.message;
    case Kind::idle:
        break;
    }
    // The idle text is whatever refreshState last set: the file note or the prompt.
    return m_idleLabel->text();
}

bool DictateView::emptyStateShown() const
{
    // isHidden rather than isVisible, so the answer holds while the page itself is not shown.
    return !m_emptyState->isHidden();
}

void DictateView::refreshState()
{
    const AppState::AppStatus status = m_appState.status();
    switch (status.kind) {
    case Kind::recording:
        m_stateStack->setCurrentWidget(m_voiceMeter);
        break;
    case Kind::transcribing:
        m_stateStack->setCurrentWidget(m_transcribingRow);
        break;
    case Kind::error:
        m_errorLabel->setText(status.message);
        m_stateStack->setCurrentWidget(m_errorBox);
        break;
    case Kind::idle:
        // A file note, when there is one, replaces the idle prompt.
        m_idleLabel->setText(m_appState.fileNote().value_or(tr("Tap the mic to start")));
        m_stateStack->setCurrentWidget(m_idleLabel);
        break;
    }
}

void DictateView::refreshButtons()
{
    const Kind kind = m_appState.status().kind;
    // Audio files are refused while recording, while transcribing, or while a file job runs.
    m_audioFileButton->setEnabled(kind != Kind::recording && kind != Kind::transcribing && !m_appState.fileJobActive());
    // Whitespace alone enables neither Copy nor Clear, yet it hides the empty state, which shows
    // only for a truly empty editor.
    const bool hasText = !m_text.trimmed().isEmpty();
    m_copyButton->setEnabled(hasText);
    m_clearButton->setEnabled(hasText);
    m_emptyState->setVisible(m_text.isEmpty());
}

void DictateView::setText(const QString& text)
{
    m_text = text;
    m_editor->setText(text);
    refreshButtons();
}

void DictateView::takeTranscript()
{
    const QString transcript = m_appState.lastTranscript();
    // Each new transcript resets the raw text, so learning compares against what was delivered.
    m_rawText = transcript;
    setText(transcript);
}

void DictateView::copy()
{
    const QString edited = m_text.trimmed();
    const QString raw = m_rawText.trimmed();
    // Both trimmed texts must be non-empty and differ. For example, raw "helo world" and edited
    // "hello world" are learned once, and after that the raw text is the edited text, so a second
    // Copy learns nothing.
    if (!edited.isEmpty() && !raw.isEmpty() && edited != raw) {
        LearnedCorrections::learn(raw, edited);
        m_rawText = m_text;
    }
    m_clipboard.clear();
    // The untrimmed text is what gets copied, and trimming only decides learning.
    m_clipboard.setText(m_text, Clipboard::Purpose::copy);
}

void DictateView::clear()
{
    // Clearing the app state's transcript too keeps the next show's takeTranscript from bringing
    // the text back.
    m_rawText.clear();
    setText(QString());
    m_appState.clearTranscript();
}
