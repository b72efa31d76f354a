/*
 * Declares the Updates section, whose refresh() enables Check now according to the update service
 * it refers to.
 */
#pragma once

#include "app/ui/settings/SettingsSection.h"

class QPushButton;
class ToggleRow;
class UpdateService;

// "Updates": the automatic check and "Check now", on the update service.
class UpdatesSection : public SettingsSection {
    Q_OBJECT
public:
    explicit UpdatesSection(UpdateService& updates, QWidget* parent = nullptr);

    ToggleRow* automatic() const { return m_automatic; }
    QPushButton* checkNowButton() const { return m_checkNow; }
    void refresh() override;

protected:
    void retranslate() override;

private:
    // Held by reference, so the service must outlive the section.
    UpdateService& m_updates;
    ToggleRow* m_automatic = nullptr;
    QPushButton* m_checkNow = nullptr;
};
