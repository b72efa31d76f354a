#pragma once

#include "app/ui/settings/SettingsSection.h"

class AppState;
class QLabel;
class QPushButton;

// "Permissions", as Linux has them: which microphone records, whether Meravox can type into
// other applications, and the way back into the setup.
class PermissionsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit PermissionsSection(AppState& appState, QWidget* parent = nullptr);

    // The device's name, or "No microphone found".
    QString microphoneText() const;
    bool autoPasteAllowed() const { return m_autoPasteAllowed; }
    QString autoPasteText() const;
    QPushButton* setupButton() const { return m_setup; }
    void refresh() override;

signals:
    // "Show setup again".
    void setupRequested();

protected:
    void retranslate() override;

private:
    AppState& m_appState;
    bool m_autoPasteAllowed = false;
    QLabel* m_microphoneTitle = nullptr;
    QLabel* m_microphoneName = nullptr;
    QLabel* m_microphoneHint = nullptr;
    QLabel* m_autoPasteMark = nullptr;
    QLabel* m_autoPasteTitle = nullptr;
    QLabel* m_autoPasteText = nullptr;
    QPushButton* m_setup = nullptr;
};
