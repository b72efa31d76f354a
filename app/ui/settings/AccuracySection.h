#pragma once

#include "app/ui/settings/SettingsSection.h"

class AppState;
class ToggleRow;

// "Accuracy": auto-copy and added punctuation.
class AccuracySection : public SettingsSection {
    Q_OBJECT
public:
    explicit AccuracySection(AppState& appState, QWidget* parent = nullptr);

    ToggleRow* autoCopy() const { return m_autoCopy; }
    ToggleRow* addPunctuation() const { return m_addPunctuation; }
    void refresh() override;

protected:
    void retranslate() override;

private:
    AppState& m_appState;
    ToggleRow* m_autoCopy = nullptr;
    ToggleRow* m_addPunctuation = nullptr;
};
