#pragma once

#include "app/ui/settings/SettingsSection.h"

class ToggleRow;

// "Privacy": sharing recordings for training; the session reports each change of mind.
class PrivacySection : public SettingsSection {
    Q_OBJECT
public:
    explicit PrivacySection(QWidget* parent = nullptr);

    ToggleRow* sharing() const { return m_sharing; }

protected:
    void retranslate() override;

private:
    ToggleRow* m_sharing = nullptr;
};
