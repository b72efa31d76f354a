// The main window: its tabs and pages, showing and hiding, the status line and file drops.
#include "SessionFixture.h"

#include "app/core/FileJobQueue.h"
#include "app/ui/dictate/DictateView.h"
#include "app/ui/drop/AudioDropHandler.h"
#include "app/ui/drop/AudioDropHostingView.h"
#include "app/ui/editor/AmharicTextEditor.h"
#include "app/ui/history/HistoryListModel.h"
#include "app/ui/history/HistoryView.h"
#include "app/ui/impact/ImpactView.h"
#include "app/ui/main/MainSidebar.h"
#include "app/ui/main/MainTab.h"
#include "app/ui/main/MainWindowController.h"
#include "app/ui/main/MainWindowView.h"
#include "app/ui/popover/DropTargetOverlay.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

class MainWindowTest : public SessionTest {
protected:
    // The controller is built over the session state, the fake clipboard and the recorder's meter
    // source.
    void SetUp() override
    {
        SessionTest::SetUp();
        controller = std::make_unique<MainWindowController>(
            *state, *state->platform().clipboard, state->recorder().meterSource());
    }
    void TearDown() override
    {
        // The controller refers to the session state, so it goes first.
        controller.reset();
        SessionTest::TearDown();
    }

    std::unique_ptr<MainWindowController> controller;
};

} // namespace

TEST_F(MainWindowTest, ClosingHidesTheWindowWhichKeepsItsTab)
{
    QWidget& window = controller->window();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Meravox"));
    EXPECT_EQ(window.size(), QSize(900, 620));
    EXPECT_EQ(window.minimumSize(), QSize(720, 520));
    EXPECT_EQ(controller->view().selection(), MainTab::impact);

    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    controller->view().setSelection(MainTab::history);
    // QPointer turns null if the window object is deleted, so after events are processed it tells
    // hiding from destroying.
    QPointer<QWidget> alive(&window);
    // close reports success even though the window lives on.
    EXPECT_TRUE(window.close());
    QCoreApplication::processEvents();
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(window.isVisible());

    controller->showWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(controller->view().selection(), MainTab::history);
    // History is the third sidebar row, so the reopened window selects row 2.
    EXPECT_EQ(controller->view().sidebar()->list()->currentRow(), 2);
}

TEST_F(MainWindowTest, PagesAreMadeByTheirFactoryOnFirstShowAndKept)
{
    // Tabs without a factory show a placeholder with the tab's title.
    {
        // A view made without the controller has no page factories at all, and is destroyed at the
        // end of this block.
        MainWindowView bare(*state);
        bare.setSelection(MainTab::settings);
        auto* placeholder = qobject_cast<QLabel*>(bare.currentPage());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->text(), QStringLiteral("Settings"));
    }

    MainWindowView& view = controller->view();

    // made counts factory calls: the first selection of History makes the page, and coming back
    // through Impact reuses it, so made stays 1.
    int made = 0;
    view.setPageFactory(MainTab::history, [&] {
        ++made;
        return new QWidget;
    });
    EXPECT_EQ(made, 0);
    view.setSelection(MainTab::history);
    view.setSelection(MainTab::impact);
    view.setSelection(MainTab::history);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(view.currentPage(), view.page(MainTab::history));

    // Registering a factory for the tab on screen replaces its page at once.
    view.setPageFactory(MainTab::settings, [] { return new QWidget; });
    // Once a factory is set, Settings no longer shows the placeholder label.
    view.setSelection(MainTab::settings);
    EXPECT_EQ(qobject_cast<QLabel*>(view.currentPage()), nullptr);

    // The controller's own setup gives Dictate a DictateView page.
    view.setSelection(MainTab::dictate);
    EXPECT_NE(qobject_cast<DictateView*>(view.currentPage()), nullptr);
}

TEST_F(MainWindowTest, TheSidebarShowsTheTabsAndTheRecordingLineInTheInterfaceLanguage)
{
    MainSidebar& sidebar = *controller->view().sidebar();
    const auto titles = [&] {
        QStringList result;
        for (int row = 0; row < sidebar.list()->count(); ++row)
            result << sidebar.list()->item(row)->text();
        return result;
    };
    // Row order here is the numbering the closing test relies on for History at row 2.
    EXPECT_EQ(titles(), (QStringList {"Impact", "Dictate", "History", "Settings", "Account"}));
    EXPECT_EQ(sidebar.statusText(), QStringLiteral("Ready"));
    // Starting a recording on the session changes the status text with no event processing.
    state->start(false);
    ASSERT_TRUE(state->isRecording());
    EXPECT_EQ(sidebar.statusText(), QStringLiteral("Recording"));

    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    // Widgets re-label on the LanguageChange event, which Qt posts.
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(), (QStringList {"ተፅዕኖ", "መጻፍ", "ታሪክ", "ቅንብሮች", "መለያ"}));
    EXPECT_EQ(sidebar.statusText(), QStringLiteral("በመቅዳት ላይ"));
    // Discarding brings back the ready text, already in the new language.
    state->discard();
    EXPECT_EQ(sidebar.statusText(), QStringLiteral("ዝግጁ"));
}

TEST_F(MainWindowTest, FilesDroppedAnywhereOnTheWindowGoToTheWindowsHandler)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("talk.ogg"));
    // Opening for writing creates an empty talk.ogg, so the URL points at an existing file.
    QFile(file).open(QIODevice::WriteOnly);
    QList<QUrl> received;
    AudioDropHandler& drop = controller->dropHost().drop();
    // The window's drop handler carries the name "window"; its filesDropped signal is caught into
    // received.
    EXPECT_EQ(drop.name, QStringLiteral("window"));
    QObject::connect(&drop, &AudioDropHandler::filesDropped, [&](const QList<QUrl>& urls) { received = urls; });

    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller->window()));
    controller->view().setSelection(MainTab::dictate);
    AmharicTextEditor* editor = controller->dictateView().editor();
    editor->setText(QStringLiteral("ሰላም"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at = editor->viewport()->rect().center();
    // Drag events go straight to the editor's viewport: the file must still reach the window's
    // handler, which marks the window as drop target and shows the overlay.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(editor->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(state->fileJobs().fileDropTargeted(), AppState::FileDropSource::window);
    EXPECT_TRUE(controller->view().dropTargetOverlay()->isVisible());
    QDropEvent dropEvent(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    // The drop hands the URL to the handler, leaves the editor's text untouched and clears the
    // drop target.
    QCoreApplication::sendEvent(editor->viewport(), &dropEvent);

    EXPECT_EQ(received, QList<QUrl> {QUrl::fromLocalFile(file)});
    EXPECT_EQ(editor->text(), QStringLiteral("ሰላም"));
    EXPECT_FALSE(state->fileJobs().fileDropTargeted().has_value());
}

TEST_F(MainWindowTest, ImpactAndHistoryPagesShowTheSessionsHistory)
{
    MainWindowView& view = controller->view();
    // The window opens on Impact; with nothing dictated its hint leads to Dictate.
    auto* impact = qobject_cast<ImpactView*>(view.ensurePage(MainTab::impact));
    // ensurePage made the page through its factory before the window was shown, and the cast
    // checks it is an ImpactView.
    ASSERT_NE(impact, nullptr);
    // The session's history starts empty here, so the page shows its empty state.
    ASSERT_TRUE(impact->emptyStateShown());
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller->window()));
    // The hint's click makes the window switch to the Dictate tab.
    QTest::mouseClick(impact->emptyHint(), Qt::LeftButton);
    EXPECT_EQ(view.selection(), MainTab::dictate);

    // Recording into the session's history updates the Impact page already made and fills the
    // History page built on first selection.
    state->history().record(QStringLiteral("ሰላም ዓለም"), TranscriptionEntry::Lane::cloud, 2);
    EXPECT_FALSE(impact->emptyStateShown());
    view.setSelection(MainTab::history);
    auto* history = qobject_cast<HistoryView*>(view.currentPage());
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->model().entries().size(), 1);
    EXPECT_EQ(history->model().entries().first().text, QStringLiteral("ሰላም ዓለም"));
}
