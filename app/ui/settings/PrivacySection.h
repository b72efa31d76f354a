#pragma once

#include "app/ui/settings/SettingsSection.h"

class AppState;
class ToggleRow;

// "Privacy": sharing recordings for training; the session reports each change of mind.
class PrivacySection : public SettingsSection {
    Q_OBJECT
public:
    explicit PrivacySection(AppState& appState, QWidget* parent = nullptr);

    ToggleRow* sharing() const { return m_sharing; }
    void refresh() override;

protected:
    void retranslate() override;

private:
    AppState& m_appState;
    ToggleRow* m_sharing = nullptr;
};
