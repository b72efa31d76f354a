#pragma once

#include "app/platform/ShortcutError.h"

#include <QKeySequence>
#include <QWidget>

class QLabel;
class QPushButton;

// The dictation shortcut as a button showing its chord. Clicked, the button captures the next
// chord: Escape (alone) cancels, a chord needs Ctrl, Alt or Super unless it is a function key.
// A chord is announced with shortcutChanged(); whoever holds the global grab takes it at once and
// stores it (the recorder never writes `mvx_shortcut`), and answers a refusal with refuse(),
// which shows the previous chord again and why under the button. The button follows the stored
// chord wherever it is changed.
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
    // Re-reads the stored chord.
    void refresh();
    // The chord just announced could not be taken: the previous one is shown again.
    void refuse(const ShortcutError& error);

signals:
    // Not stored yet: the global grab should take it at once, and stores it when it holds it.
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
    // The chord shown before the one last announced: what refuse() shows again.
    QKeySequence m_previousChord;
    bool m_recording = false;
    Qt::KeyboardModifiers m_heldModifiers;
    // The message is kept as an error so it re-translates.
    std::optional<ShortcutError> m_error;
};
