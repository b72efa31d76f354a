/*
 * Declares the Accuracy settings section, which exposes its two switches and overrides retranslate
 * to set their texts.
 */
#pragma once

#include "app/ui/settings/SettingsSection.h"

class ToggleRow;

// "Accuracy": auto-copy and added punctuation.
class AccuracySection : public SettingsSection {
    Q_OBJECT
public:
    explicit AccuracySection(QWidget* parent = nullptr);

    ToggleRow* autoCopy() const { return m_autoCopy; }
    ToggleRow* addPunctuation() const { return m_addPunctuation; }

protected:
    void retranslate() override;

private:
    ToggleRow* m_autoCopy = nullptr;
    ToggleRow* m_addPunctuation = nullptr;
};
