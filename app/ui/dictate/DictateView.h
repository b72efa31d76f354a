#pragma once

#include "kit/audio/spectrum/VoiceMeterEngine.h"

#include <QWidget>

class AmharicTextEditor;
class AppState;
class Clipboard;
class MicButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class VoiceMeter;

// The Dictate tab: the microphone button, the dictation state, and the last transcript in the
// Amharic editor, where the user corrects it; Copy teaches the corrections before copying.
class DictateView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumContentWidth = 720;

    // Copy puts the text on the clipboard; the meter shows the microphone.
    DictateView(
        AppState& appState, Clipboard& clipboard, VoiceMeterEngine::SampleSource meter, QWidget* parent = nullptr);

    // The editor's text, and the text the next learning compares it against.
    QString text() const { return m_text; }
    QString rawText() const { return m_rawText; }

    // Learns from the edit (once), then puts the text on the clipboard.
    void copy();
    // Empties the editor and the session's last transcript.
    void clear();

    MicButton* micButton() const { return m_micButton; }
    AmharicTextEditor* editor() const { return m_editor; }
    QPushButton* audioFileButton() const { return m_audioFileButton; }
    QPushButton* copyButton() const { return m_copyButton; }
    QPushButton* clearButton() const { return m_clearButton; }
    // The line under the button: what it shows now.
    QString stateLine() const;
    bool emptyStateShown() const;

signals:
    // "Audio file…": the shell opens the chooser and transcribes the files from the window.
    void audioFileRequested();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void refreshState();
    void refreshButtons();
    void setText(const QString& text);
    void takeTranscript();

    AppState& m_appState;
    Clipboard& m_clipboard;
    QString m_text;
    QString m_rawText;

    QLabel* m_heading = nullptr;
    QLabel* m_instruction = nullptr;
    MicButton* m_micButton = nullptr;
    QStackedWidget* m_stateStack = nullptr;
    VoiceMeter* m_voiceMeter = nullptr;
    QWidget* m_transcribingRow = nullptr;
    QLabel* m_transcribingLabel = nullptr;
    QWidget* m_errorBox = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_idleLabel = nullptr;
    QWidget* m_editorCard = nullptr;
    AmharicTextEditor* m_editor = nullptr;
    QWidget* m_emptyState = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyHint = nullptr;
    QPushButton* m_audioFileButton = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_clearButton = nullptr;
};
