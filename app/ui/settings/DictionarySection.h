#pragma once

#include "app/ui/settings/SettingsSection.h"

class FlowChips;
class QLabel;
class QLineEdit;
class QPushButton;

// "Personal dictionary": names and terms sent with each cloud transcription, and the count of
// spellings the user chose to keep in the editor.
class DictionarySection : public SettingsSection {
    Q_OBJECT
public:
    explicit DictionarySection(QWidget* parent = nullptr);

    QLineEdit* wordField() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    FlowChips* chips() const { return m_chips; }
    bool emptyShown() const;
    // Empty when no spelling is kept.
    QString keptLine() const;
    QPushButton* resetButton() const { return m_reset; }

    // Adds the field's word unless it is blank or already there; the field empties either way.
    void addWord();
    // Removes every entry equal to `word`.
    void removeWord(const QString& word);
    void refresh() override;

protected:
    void retranslate() override;

private:
    QLabel* m_description = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_add = nullptr;
    FlowChips* m_chips = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_keptRow = nullptr;
    QLabel* m_kept = nullptr;
    QPushButton* m_reset = nullptr;
};
