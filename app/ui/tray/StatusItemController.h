#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class AppState;
class QAction;
class QMenu;
class QSystemTrayIcon;
class StatusPopover;

// The tray icon and the popover under it. The icon follows the session (recording, a file job,
// idle); a click toggles the popover, whose content is one drop surface for audio files; the
// icon's menu offers the popover's menu items. Without a tray the program still runs and the
// popover opens near the pointer when asked for; the icon appears once a tray host starts.
// Main thread only.
class StatusItemController : public QObject {
    Q_OBJECT

public:
    // Takes `popoverContent`.
    StatusItemController(AppState& appState, QWidget* popoverContent, QObject* parent = nullptr);
    ~StatusItemController() override;

    // A click on the icon.
    void togglePopover();
    // Opens the popover if it is closed; `activate` also raises it and gives it the focus.
    void showPopover(bool activate);
    void closePopover();
    bool isPopoverShown() const;
    // A mouse button went down somewhere on the screen. Outside the popover it closes it, also
    // when the popover never had the focus (opened by a later launch or a file prompt).
    void pointerPressed();

    // Mirrors the session's file-job flag; set from outside, refreshes the icon.
    bool fileJobActive() const { return m_fileJobActive; }
    void setFileJobActive(bool active);

    // "Open Meravox…" of the icon's menu is shown once there is a window to open.
    void setMainWindowAvailable(bool available);
    QAction* openMeravoxAction() const { return m_openMeravox; }

    QSystemTrayIcon& statusItem() const { return *m_statusItem; }
    StatusPopover& popover() const { return *m_popover; }
    QMenu& menu() const { return *m_menu; }
    QAction* checkForUpdatesAction() const { return m_checkForUpdates; }
    // The symbol the icon shows now.
    QString iconSymbol() const { return m_iconSymbol; }
    void refreshIcon();

signals:
    // Audio files dropped on the popover (links that arrived included).
    void filesDropped(const QList<QUrl>& urls);
    // Names of promised files that never arrived.
    void promiseFailed(const QStringList& names);
    void popoverClosed();
    // "Open audio file…" of the icon's menu; the item is disabled while nothing listens.
    void openAudioFileRequested();
    // "Check for updates…" of the icon's menu was chosen.
    void checkForUpdatesRequested();
    void openMeravoxRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireDrops();
    void buildMenu();
    void relabelMenu();

    AppState& m_appState;
    std::unique_ptr<StatusPopover> m_popover;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_statusItem;
    QAction* m_openMeravox = nullptr;
    QAction* m_openAudioFile = nullptr;
    QAction* m_checkForUpdates = nullptr;
    QAction* m_quit = nullptr;
    bool m_fileJobActive = false;
    QString m_iconSymbol;
    // When the popover last closed because the focus moved: a click on the icon does that too,
    // just before the click itself arrives.
    QElapsedTimer m_closedByDeactivation;
};
