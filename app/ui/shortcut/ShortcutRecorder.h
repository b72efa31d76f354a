#pragma once

#include "app/platform/ShortcutError.h"

#include <QKeySequence>
#include <QWidget>

class QLabel;
class QPushButton;

// The dictation shortcut as a button showing its chord. Clicked, the button captures the next
// chord: Escape (alone) cancels, a chord needs Ctrl, Alt or Super unless it is a function key.
// A chord is stored under `mvx_shortcut` and announced with shortcutChanged(); whoever holds the
// global grab takes it at once and answers a refusal with refuse(), which brings the previous
// chord back and shows why under the button.
//
// While capturing, the recorder holds the keyboard, so the current shortcut and the window
// manager's own bindings reach it instead of firing.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorder(QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    // The chord shown: the stored one, or the default.
    QKeySequence chord() const { return m_chord; }
    bool isRecording() const { return m_recording; }
    // The text under the button (a refusal); empty when none is shown.
    QString message() const;
    QPushButton* button() const { return m_button; }

    void startRecording();
    void cancelRecording();
    // Re-reads the stored chord (another window or process may have changed it).
    void refresh();
    // The chord just announced could not be taken: the previous one is stored and shown again.
    void refuse(const ShortcutError& error);

signals:
    // Stored already; the global grab should follow at once.
    void shortcutChanged(const QKeySequence& chord);
    void recordingChanged(bool recording);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void keyPressed(const QKeyEvent& event);
    void finishRecording();
    void accept(const QKeySequence& chord);
    void showMessage(const QString& text);
    void retranslate();

    QPushButton* m_button = nullptr;
    QLabel* m_message = nullptr;
    QKeySequence m_chord;
    // The stored text before the last change: what refuse() restores (empty: none was stored).
    std::optional<QString> m_previousStored;
    QKeySequence m_previousChord;
    bool m_recording = false;
    Qt::KeyboardModifiers m_heldModifiers;
    // The message is kept as an error so it re-translates.
    std::optional<ShortcutError> m_error;
};
