/*
 * Assembles the popover's fixed-size column and keeps it in step with AppState. The header holds
 * the wordmark, quota chip and gear menu; below it come the record button, then the meter or the
 * status line, then the transcript or the file prompt, and finally the language chips. Four
 * AppState signals and FileJobQueue's drop-target signal all call refresh, which recomputes every
 * visibility from scratch, so the order in which signals arrive does not matter. paintEvent draws
 * the divider in the gap left under the header, and an overlay covers the whole view while the
 * drop target is the menuBar source.
 */
#include "app/ui/popover/MainPopoverView.h"

#include "app/audio/Recorder.h"
#include "app/core/AppState.h"
#include "app/core/FileJobQueue.h"
#include "app/core/QuotaModel.h"
#include "app/platform/Platform.h"
#include "app/ui/Appearance.h"
#include "app/ui/VoiceMeter.h"
#include "app/ui/popover/DropTargetOverlay.h"
#include "app/ui/popover/FilePromptCard.h"
#include "app/ui/popover/GearMenu.h"
#include "app/ui/popover/LanguageChips.h"
#include "app/ui/popover/PopoverStyle.h"
#include "app/ui/popover/ProductWordmark.h"
#include "app/ui/popover/QuotaChip.h"
#include "app/ui/popover/RecordButton.h"
#include "app/ui/popover/StatusLabel.h"
#include "app/ui/popover/TranscriptBox.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using Kind = AppState::AppStatus::Kind;

constexpr int sideMargin = 16;
constexpr int headerGap = 10;
constexpr int lineHeight = 24;

} // namespace

MainPopoverView::MainPopoverView(
    AppState& appState, Clipboard& clipboard, VoiceMeterEngine::SampleSource meter, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
{
    // Fixed at 340 by 430, so every row the layout adds must fit inside this height.
    setFixedSize(fixedWidth, fixedHeight);
    // Fills the background with the palette's window colour before paintEvent draws the divider on
    // top.
    setAutoFillBackground(true);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    m_wordmark = new ProductWordmark(30, m_header);
    m_quotaChip = new QuotaChip(appState.quota(), m_header);
    m_gearMenu = new GearMenu(appState, m_header);
    header->addWidget(m_wordmark, 0, Qt::AlignVCenter);
    header->addStretch();
    header->addWidget(m_quotaChip, 0, Qt::AlignVCenter);
    header->addWidget(m_gearMenu, 0, Qt::AlignVCenter);
    // Ctrl+Q quits while the popover is open, without opening the menu first.
    addAction(m_gearMenu->quitAction());

    m_recordButton = new RecordButton(appState, this);

    m_voiceMeter = new VoiceMeter(this);
    m_voiceMeter->setBarWidth(3);
    m_voiceMeter->setBarSpacing(2);
    m_voiceMeter->setColor(Appearance::recordingRed());
    m_voiceMeter->setSample(std::move(meter));
    m_voiceMeter->setFixedSize(180, lineHeight);
    m_statusLabel = new StatusLabel(appState, this);

    m_transcriptBox = new TranscriptBox(&clipboard, this);
    m_filePromptCard = new FilePromptCard(appState, this);
    m_languageChips = new LanguageChips(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sideMargin, 12, sideMargin, 14);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    // The divider is painted in this gap.
    layout->addSpacing(2 * headerGap + 1);
    layout->addWidget(m_recordButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_voiceMeter, 0, Qt::AlignHCenter);
    layout->addWidget(m_statusLabel);
    layout->addSpacing(10);
    // Both rows take stretch 1, but refresh shows only one of them, so the visible one gets the
    // spare height.
    layout->addWidget(m_transcriptBox, 1);
    layout->addWidget(m_filePromptCard, 1);
    layout->addSpacing(12);
    layout->addWidget(m_languageChips);

    // Created after the layout and never added to it, so it floats over the other children;
    // resizeEvent gives it the whole view.
    m_dropTargetOverlay = new DropTargetOverlay(this);
    m_dropTargetOverlay->hide();

    // Each member-function pointer in the list is connected to refresh in turn.
    for (auto signal : {&AppState::statusChanged, &AppState::isRecordingChanged, &AppState::lastTranscriptChanged,
             &AppState::pendingFilePromptChanged})
        connect(&m_appState, signal, this, &MainPopoverView::refresh);
    connect(&appState.fileJobs(), &FileJobQueue::fileDropTargetedChanged, this, &MainPopoverView::refresh);
    // Applies the current state at once instead of waiting for the first signal.
    refresh();
}

void MainPopoverView::refresh()
{
    // The meter takes the status label's place only while the status kind is recording.
    const bool recording = m_appState.status().kind == Kind::recording;
    m_voiceMeter->setVisible(recording);
    m_statusLabel->setVisible(!recording);

    const bool prompting = m_appState.pendingFilePrompt().has_value();
    m_filePromptCard->setVisible(prompting);
    m_transcriptBox->setVisible(!prompting);
    // Keyed on isRecording rather than on the status kind used above: while it is true the box
    // gets an empty string, otherwise lastTranscript.
    m_transcriptBox->setText(m_appState.isRecording() ? QString() : m_appState.lastTranscript());

    const bool targeted = m_appState.fileJobs().fileDropTargeted() == AppState::FileDropSource::menuBar;
    m_dropTargetOverlay->setVisible(targeted);
    // raise puts the overlay above all siblings, whatever order they were shown in.
    if (targeted)
        m_dropTargetOverlay->raise();
}

void MainPopoverView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The overlay is outside the layout, so nothing else would size it; it must track every
    // resize.
    m_dropTargetOverlay->setGeometry(rect());
}

void MainPopoverView::showEvent(QShowEvent* event)
{
    // The balance may have changed in another process, or a new day begun, since it was read.
    m_appState.quota().reload();
    QWidget::showEvent(event);
}

void MainPopoverView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A hairline at half opacity.
    const QColor divider = PopoverStyle::tint(palette(), Appearance::isDark(palette()) ? 0.14 : 0.1);
    // bottom() is the header's last pixel row, so a header ending at row 41 puts the line at y =
    // 41 + 10 + 1.5 = 52.5.
    const qreal y = m_header->geometry().bottom() + headerGap + 1.5;
    painter.setPen(QPen(divider, 1));
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
}
