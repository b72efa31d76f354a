/*
 * Declares the sidebar widget: a list of tabs whose row changes are reported as selectionChanged,
 * and a painted status line that reads AppState's recording state.
 */
#pragma once

#include "app/ui/main/MainTab.h"

#include <QWidget>

class AppState;
class QListWidget;

// The main window's sidebar: the five tabs with their symbols, and the Recording/Ready line.
class MainSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal dotDiameter = 7;

    explicit MainSidebar(AppState& appState, QWidget* parent = nullptr);

    MainTab selection() const { return m_selection; }
    void setSelection(MainTab tab);
    QString statusText() const;
    QListWidget* list() const { return m_list; }

signals:
    void selectionChanged(MainTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    AppState& m_appState;
    QListWidget* m_list = nullptr;
    // Starts at impact, matching the row the constructor makes current.
    MainTab m_selection = MainTab::impact;
};
