#pragma once

#include "app/platform/ShortcutError.h"

#include <QWidget>

#include <optional>

class GlobalShortcut;
class QCheckBox;
class QLabel;
class QPushButton;

// Where Meravox cannot hold the shortcut itself, the way the desktop offers instead (Settings'
// Shortcut section and onboarding's last page): on GNOME, leave to keep the shortcut among GNOME's
// keyboard shortcuts; on sway, river or Hyprland, the line for the compositor's configuration;
// elsewhere the toggle command to bind. Each with a Copy button where there is text to copy.
// Hidden where the shortcut is held directly (X11).
class ShortcutWayOffer : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutWayOffer(GlobalShortcut& shortcut, QWidget* parent = nullptr);

    // "Use a GNOME keyboard shortcut"; shown on GNOME only.
    QCheckBox* gnomeSwitch() const { return m_gnomeSwitch; }
    // The explanation, the line or command, and Copy.
    QWidget* lineHelp() const { return m_lineHelp; }
    QLabel* lineLabel() const { return m_line; }
    QPushButton* copyButton() const { return m_copy; }
    // Why the GNOME shortcut could not be turned on; empty when it could.
    QString failure() const;

    // Re-reads the shortcut's way and state.
    void refresh();

signals:
    // The GNOME shortcut was turned on or off: whether a chord can be recorded changed.
    void agreementChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void setAgreed(bool agreed);
    void followAgreement();
    // What Copy puts on the clipboard and the line shows.
    QString copyText() const;

    GlobalShortcut& m_shortcut;
    QCheckBox* m_gnomeSwitch = nullptr;
    QLabel* m_gnomeDetail = nullptr;
    QLabel* m_failure = nullptr;
    std::optional<ShortcutError> m_error;
    QWidget* m_lineHelp = nullptr;
    QLabel* m_lineText = nullptr;
    QLabel* m_line = nullptr;
    QPushButton* m_copy = nullptr;
};
