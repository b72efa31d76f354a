/*
 * Builds the gear button's drop-down menu and routes each choice: "Open Meravox…" and "Check for
 * updates…" re-emit as this class's signals, "Open audio file…" calls chooseAudioFilesForMenuBar
 * with the shared AppState, and Quit asks the application to quit. Actions are created unlabelled
 * and get their text in retranslate, which runs at construction and again on every LanguageChange.
 * Clicking the button pops the menu up.
 */
#include "app/ui/popover/GearMenu.h"

#include "app/core/AppState.h"
#include "app/ui/popover/ChooseAudioFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>

GearMenu::GearMenu(AppState& appState, QWidget* parent)
    : IconButton(QStringLiteral("gearshape"), parent)
    , m_appState(appState)
    , m_menu(new QMenu(this))
{
    // Actions start with empty text, so a new item also needs its label added in retranslate.
    m_openMeravox = m_menu->addAction(QString());
    m_openAudioFile = m_menu->addAction(QString());
    m_checkForUpdates = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QString());
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // With this context the shortcut fires only while focus is in a widget the action was added
    // to, or one of its children.
    m_quit->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    connect(m_openMeravox, &QAction::triggered, this, &GearMenu::openMeravoxRequested);
    connect(m_openAudioFile, &QAction::triggered, this, [this] { chooseAudioFilesForMenuBar(m_appState); });
    connect(m_checkForUpdates, &QAction::triggered, this, &GearMenu::checkForUpdatesRequested);
    // Queued, so quit runs after the menu's trigger handling has returned rather than from inside
    // it.
    connect(m_quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    connect(this, &QAbstractButton::clicked, this, &GearMenu::showMenu);
    retranslate();
    // "Open Meravox…" stays hidden until a caller reports a main window.
    setMainWindowAvailable(false);
}

GearMenu::~GearMenu() = default;

void GearMenu::retranslate()
{
    setHelp(tr("More"));
    m_openMeravox->setText(tr("Open Meravox…"));
    m_openAudioFile->setText(tr("Open audio file…"));
    m_checkForUpdates->setText(tr("Check for updates…"));
    m_quit->setText(tr("Quit Meravox"));
}

void GearMenu::setMainWindowAvailable(bool available)
{
    m_openMeravox->setVisible(available);
}

void GearMenu::showMenu()
{
    // With the 24-pixel button and a menu 180 wide, x = 24 − 180 = −156, so the menu's right edge
    // meets the button's and its top sits 4 pixels below it.
    const QSize size = m_menu->sizeHint();
    // Right-aligned under the button, like a popover's own menu.
    m_menu->popup(mapToGlobal(QPoint(width() - size.width(), height() + 4)));
}

void GearMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    IconButton::changeEvent(event);
}
