#pragma once

#include "app/ui/main/MainTab.h"

#include <QWidget>

#include <functional>
#include <map>

class AppState;
class DropTargetOverlay;
class MainSidebar;
class QStackedWidget;

// The main window's content: the sidebar and the chosen tab's page. Pages are made by the
// factory registered for their tab, the first time the tab is shown, and kept; a tab without a
// factory shows a plain placeholder. Starts on Impact.
class MainWindowView : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*()>;

    explicit MainWindowView(AppState& appState, QWidget* parent = nullptr);

    // Replaces the tab's page (also one already made) by the factory's.
    void setPageFactory(MainTab tab, PageFactory factory);

    MainTab selection() const;
    void setSelection(MainTab tab);
    // The tab's page once made; nothing before.
    QWidget* page(MainTab tab) const;
    // The tab's page, made now if it was not yet.
    QWidget* ensurePage(MainTab tab);
    QWidget* currentPage() const;
    MainSidebar* sidebar() const { return m_sidebar; }
    DropTargetOverlay* dropTargetOverlay() const { return m_dropTargetOverlay; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTab(MainTab tab);

    AppState& m_appState;
    MainSidebar* m_sidebar = nullptr;
    QStackedWidget* m_pages = nullptr;
    DropTargetOverlay* m_dropTargetOverlay = nullptr;
    std::map<MainTab, PageFactory> m_factories;
    std::map<MainTab, QWidget*> m_made;
};
