#pragma once

#include "app/ui/main/MvxCard.h"

class QLabel;
class QPushButton;

// One permission Meravox needs: its symbol, title and why; a check mark once it is held, else
// the button that asks for it (none when there is nothing to ask).
class PermissionCard : public MvxCard {
    Q_OBJECT
public:
    PermissionCard(const QString& symbol, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDetail(const QString& detail);
    void setActionTitle(const QString& title);
    void setGranted(bool granted);
    void setActionAvailable(bool available);
    // While false the button is shown but does nothing (a check runs).
    void setActionEnabled(bool enabled);

    bool isGranted() const { return m_granted; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    QPushButton* actionButton() const { return m_action; }
    QLabel* checkMark() const { return m_check; }

signals:
    void actionRequested();

private:
    void refresh();

    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QPushButton* m_action = nullptr;
    QLabel* m_check = nullptr;
    bool m_granted = false;
    bool m_actionAvailable = true;
};
