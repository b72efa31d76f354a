#pragma once

#include "app/ui/settings/SettingsSection.h"

class GlobalShortcut;
class QLabel;
class QPushButton;
class ShortcutRecorder;
class ShortcutWayOffer;

// "Shortcut": the dictation shortcut's recorder, bound to the session's global grab. Where the
// desktop offers no global grab, the way it offers instead (GNOME's keyboard shortcuts with the
// user's leave, a compositor's configuration line, or the command to bind), with Copy.
class ShortcutSection : public SettingsSection {
    Q_OBJECT
public:
    static constexpr const char* toggleCommand = "meravox --toggle";

    explicit ShortcutSection(GlobalShortcut& shortcut, QWidget* parent = nullptr);

    ShortcutRecorder* recorder() const { return m_recorder; }
    ShortcutWayOffer* wayOffer() const { return m_offer; }
    QWidget* toggleHelp() const;
    QPushButton* copyButton() const;
    void refresh() override;

protected:
    void retranslate() override;

private:
    GlobalShortcut& m_shortcut;
    QLabel* m_label = nullptr;
    ShortcutRecorder* m_recorder = nullptr;
    QLabel* m_hint = nullptr;
    ShortcutWayOffer* m_offer = nullptr;
};
