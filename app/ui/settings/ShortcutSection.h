#pragma once

#include "ui/settings/SettingsSection.h"

class GlobalShortcut;
class QLabel;
class QPushButton;
class ShortcutRecorder;

// "Shortcut": the dictation shortcut's recorder, bound to the session's global grab. Where the
// desktop offers no global grab, how to bind `meravox --toggle` instead, with the command to copy.
class ShortcutSection : public SettingsSection {
    Q_OBJECT
public:
    static constexpr const char* toggleCommand = "meravox --toggle";

    explicit ShortcutSection(GlobalShortcut& shortcut, QWidget* parent = nullptr);

    ShortcutRecorder* recorder() const { return m_recorder; }
    QWidget* toggleHelp() const { return m_toggleHelp; }
    QPushButton* copyButton() const { return m_copy; }
    void refresh() override;

protected:
    void retranslate() override;

private:
    GlobalShortcut& m_shortcut;
    QLabel* m_label = nullptr;
    ShortcutRecorder* m_recorder = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_toggleHelp = nullptr;
    QLabel* m_toggleText = nullptr;
    QPushButton* m_copy = nullptr;
};
