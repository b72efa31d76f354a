/*
 * Builds the main window's content: a sidebar beside a stack of pages, with a drop overlay laid
 * over both. The sidebar's selection drives showTab, which asks ensurePage for the tab's page.
 * ensurePage returns the page kept in m_made, or makes one from the registered factory (or a
 * placeholder) and adds it to the stack. setPageFactory may drop a page already made so that it is
 * rebuilt when next shown. The overlay follows the file job queue's drop target and the view's
 * size.
 */
#include "app/ui/main/MainWindowView.h"

#include "app/core/AppState.h"
#include "app/core/FileJobQueue.h"
#include "app/ui/main/MainSidebar.h"
#include "app/ui/popover/DropTargetOverlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>

namespace {

// Stands in for a tab whose page is not part of the program yet: its title.
class PlaceholderPage : public QLabel {
public:
    // Shows the tab's title in the placeholder colour, at 1.6 times the inherited point size.
    explicit PlaceholderPage(MainTab tab)
        : m_tab(tab)
    {
        setAlignment(Qt::AlignCenter);
        setForegroundRole(QPalette::PlaceholderText);
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 1.6);
        setFont(f);
        setText(MainTabs::title(tab));
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // The text was set once at construction, so it is read again on each language change.
        if (event->type() == QEvent::LanguageChange)
            setText(MainTabs::title(m_tab));
        QLabel::changeEvent(event);
    }

private:
    MainTab m_tab;
};

} // namespace

MainWindowView::MainWindowView(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
{
    m_sidebar = new MainSidebar(appState, this);
    m_pages = new QStackedWidget(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    layout->addWidget(m_pages, 1);

    // The overlay is a child outside the layout, so its geometry is set by hand here and in
    // resizeEvent; it starts hidden.
    m_dropTargetOverlay = new DropTargetOverlay(this);
    m_dropTargetOverlay->hide();
    connect(&appState.fileJobs(), &FileJobQueue::fileDropTargetedChanged, this, [this] {
        // Shown only while the targeted drop source is the whole window; raised so that it covers
        // both the sidebar and the pages.
        const bool targeted = m_appState.fileJobs().fileDropTargeted() == AppState::FileDropSource::window;
        m_dropTargetOverlay->setGeometry(rect());
        m_dropTargetOverlay->setVisible(targeted);
        if (targeted)
            m_dropTargetOverlay->raise();
    });
    connect(m_sidebar, &MainSidebar::selectionChanged, this, &MainWindowView::showTab);
    // Impact is the first page on screen, made here through ensurePage.
    showTab(MainTab::impact);
}

void MainWindowView::setPageFactory(MainTab tab, PageFactory factory)
{
    m_factories[tab] = std::move(factory);
    // A page already made for this tab is taken off the stack and deleted through the event loop.
    // It is rebuilt at once only if its tab is on screen; any other tab gets the new factory's
    // page when next shown.
    if (auto made = m_made.find(tab); made != m_made.end()) {
        m_pages->removeWidget(made->second);
        made->second->deleteLater();
        m_made.erase(made);
        if (selection() == tab)
            showTab(tab);
    }
}

MainTab MainWindowView::selection() const
{
    return m_sidebar->selection();
}

void MainWindowView::setSelection(MainTab tab)
{
    m_sidebar->setSelection(tab);
}

QWidget* MainWindowView::page(MainTab tab) const
{
    const auto made = m_made.find(tab);
    return made != m_made.end() ? made->second : nullptr;
}

QWidget* MainWindowView::currentPage() const
{
    return m_pages->currentWidget();
}

QWidget* MainWindowView::ensurePage(MainTab tab)
{
    if (QWidget* made = page(tab))
        return made;
    const auto factory = m_factories.find(tab);
    // A missing factory, an empty function or a factory that returns null all fall back to the
    // placeholder. Each page is made once, and the stack becomes its parent.
    QWidget* page = factory != m_factories.end() && factory->second ? factory->second() : nullptr;
    if (page == nullptr)
        page = new PlaceholderPage(tab);
    m_made[tab] = page;
    m_pages->addWidget(page);
    return page;
}

void MainWindowView::showTab(MainTab tab)
{
    m_pages->setCurrentWidget(ensurePage(tab));
}

void MainWindowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the overlay covering the whole view after every resize.
    m_dropTargetOverlay->setGeometry(rect());
}
