/*
 * Declares the popover's content widget with a fixed size of 340 by 430 and an accessor for each
 * child it creates. The children are owned through Qt parenting, either to the view or to its
 * header, so the accessors hand out plain pointers that callers must not delete. The private
 * refresh is the one place where the children's visibility is decided.
 */
#pragma once

#include "kit/audio/spectrum/VoiceMeterEngine.h"

#include <QWidget>

class AppState;
class Clipboard;
class DropTargetOverlay;
class FilePromptCard;
class GearMenu;
class LanguageChips;
class ProductWordmark;
class QuotaChip;
class RecordButton;
class StatusLabel;
class TranscriptBox;
class VoiceMeter;

// The tray popover's content: record button, dictation state, last transcript and language.
class MainPopoverView : public QWidget {
    Q_OBJECT
public:
    // Public, so other code can size the popover before the view exists; the constructor applies
    // both through setFixedSize.
    static constexpr int fixedWidth = 340;
    static constexpr int fixedHeight = 430;

    // The clipboard serves the transcript's copy button; the meter shows the microphone.
    MainPopoverView(
        AppState& appState, Clipboard& clipboard, VoiceMeterEngine::SampleSource meter, QWidget* parent = nullptr);

    ProductWordmark* wordmark() const { return m_wordmark; }
    QuotaChip* quotaChip() const { return m_quotaChip; }
    GearMenu* gearMenu() const { return m_gearMenu; }
    RecordButton* recordButton() const { return m_recordButton; }
    VoiceMeter* voiceMeter() const { return m_voiceMeter; }
    StatusLabel* statusLabel() const { return m_statusLabel; }
    TranscriptBox* transcriptBox() const { return m_transcriptBox; }
    FilePromptCard* filePromptCard() const { return m_filePromptCard; }
    LanguageChips* languageChips() const { return m_languageChips; }
    DropTargetOverlay* dropTargetOverlay() const { return m_dropTargetOverlay; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Connected to four AppState change signals and FileJobQueue's drop-target signal; it
    // recomputes every visibility from scratch.
    void refresh();

    // Held by reference, so the AppState must outlive the view.
    AppState& m_appState;
    // Row holding the wordmark, quota chip and gear menu; paintEvent reads its geometry to place
    // the divider.
    QWidget* m_header = nullptr;
    ProductWordmark* m_wordmark = nullptr;
    QuotaChip* m_quotaChip = nullptr;
    GearMenu* m_gearMenu = nullptr;
    RecordButton* m_recordButton = nullptr;
    VoiceMeter* m_voiceMeter = nullptr;
    StatusLabel* m_statusLabel = nullptr;
    TranscriptBox* m_transcriptBox = nullptr;
    FilePromptCard* m_filePromptCard = nullptr;
    LanguageChips* m_languageChips = nullptr;
    // Kept outside the layout: resizeEvent stretches it over the view, and refresh raises it when
    // it is shown.
    DropTargetOverlay* m_dropTargetOverlay = nullptr;
};
