/*
 * Declares the settings section for language: two chips for the interface language, a dictation
 * chip group with a description of the chosen language, the on-device English model row, a
 * fast-English toggle, and an English-only notice with a button to switch to the mixed mode. The
 * accessors hand out these child widgets so that callers can inspect or drive them directly.
 */
#pragma once

#include "app/ui/settings/SettingsSection.h"

class AppState;
class Chip;
class LanguageChips;
class LocalModelRow;
class QLabel;
class QPushButton;
class ToggleRow;

// "Language": the interface language (every open window switches at once), the dictation
// language with what it means, on-device English and the English-only notice.
class LanguageSection : public SettingsSection {
    Q_OBJECT
public:
    explicit LanguageSection(AppState& appState, QWidget* parent = nullptr);

    Chip* amharicChip() const { return m_amharic; }
    Chip* englishChip() const { return m_english; }
    LanguageChips* dictationChips() const { return m_dictation; }
    QString dictationDescription() const;
    LocalModelRow* modelRow() const { return m_modelRow; }
    ToggleRow* fastEnglishFirst() const { return m_fastEnglishFirst; }
    QWidget* englishOnlyNotice() const { return m_englishOnlyNotice; }
    QPushButton* switchToMixedButton() const { return m_switchToMixed; }

    // Overrides the SettingsSection hook that re-reads what the section shows.
    void refresh() override;

protected:
    // SettingsSection::changeEvent calls this on each LanguageChange.
    void retranslate() override;

private:
    QLabel* m_appLanguageTitle = nullptr;
    Chip* m_amharic = nullptr;
    Chip* m_english = nullptr;
    QLabel* m_dictationTitle = nullptr;
    LanguageChips* m_dictation = nullptr;
    QLabel* m_dictationDescription = nullptr;
    LocalModelRow* m_modelRow = nullptr;
    ToggleRow* m_fastEnglishFirst = nullptr;
    QWidget* m_englishOnlyNotice = nullptr;
    QLabel* m_englishOnlyTitle = nullptr;
    QLabel* m_englishOnlyText = nullptr;
    QPushButton* m_switchToMixed = nullptr;
};
