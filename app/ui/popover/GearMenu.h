#pragma once

#include "app/ui/popover/IconButton.h"

class AppState;
class QAction;
class QMenu;

// The popover's "More" menu: open the main window, transcribe a file, look for updates, quit.
class GearMenu : public IconButton {
    Q_OBJECT
public:
    explicit GearMenu(AppState& appState, QWidget* parent = nullptr);
    ~GearMenu() override;

    QMenu* menu() const { return m_menu; }
    QAction* openMeravoxAction() const { return m_openMeravox; }
    QAction* openAudioFileAction() const { return m_openAudioFile; }
    QAction* checkForUpdatesAction() const { return m_checkForUpdates; }
    // Carries Ctrl+Q; the popover adds it to itself so the shortcut works while it is open.
    QAction* quitAction() const { return m_quit; }
    // "Open Meravox…" is shown once the application has a window to open.
    void setMainWindowAvailable(bool available);

    // Opens the menu under the button without waiting for it.
    void showMenu();

protected:
    void changeEvent(QEvent* event) override;

signals:
    void openMeravoxRequested();
    // "Check for updates…" was chosen; whoever owns the update service answers.
    void checkForUpdatesRequested();

private:
    void retranslate();

    AppState& m_appState;
    QMenu* m_menu = nullptr;
    QAction* m_openMeravox = nullptr;
    QAction* m_openAudioFile = nullptr;
    QAction* m_checkForUpdates = nullptr;
    QAction* m_quit = nullptr;
    // The file dialog while it is open: a second "Open audio file…" brings it forward.
};
