#pragma once

#include <QList>
#include <QWidget>

class AboutSection;
class AccuracySection;
class AppState;
class DictionarySection;
class GeneralSection;
class LanguageSection;
class MicrophoneSection;
class PermissionsSection;
class PlanSection;
class PrivacySection;
class QScrollArea;
class SettingsSection;
class ShortcutSection;
class UpdateService;
class UpdatesSection;

// The Settings tab: every setting of Meravox as a vertical scroll of sections, at most 640
// wide. Re-reads what it shows when it appears and whenever its window becomes active; on
// appearing it also asks the backend for fresh quota figures.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumContentWidth = 640;

    // `updates`: null in builds without the update service, which then show no Updates section.
    explicit SettingsView(AppState& appState, UpdateService* updates, QWidget* parent = nullptr);

    // In order, top to bottom.
    QList<SettingsSection*> sections() const { return m_sections; }
    PlanSection* plan() const { return m_plan; }
    GeneralSection* general() const { return m_general; }
    LanguageSection* language() const { return m_language; }
    AccuracySection* accuracy() const { return m_accuracy; }
    DictionarySection* dictionary() const { return m_dictionary; }
    ShortcutSection* shortcut() const { return m_shortcut; }
    MicrophoneSection* microphone() const { return m_microphone; }
    PermissionsSection* permissions() const { return m_permissions; }
    PrivacySection* privacy() const { return m_privacy; }
    // Null without the update service.
    UpdatesSection* updates() const { return m_updates; }
    AboutSection* about() const { return m_about; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // Every section re-reads its state; the quota snapshot is reloaded.
    void refresh();

signals:
    // "Show setup again": the shell opens onboarding.
    void setupRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    AppState& m_appState;
    QScrollArea* m_scroll = nullptr;
    QList<SettingsSection*> m_sections;
    PlanSection* m_plan = nullptr;
    GeneralSection* m_general = nullptr;
    LanguageSection* m_language = nullptr;
    AccuracySection* m_accuracy = nullptr;
    DictionarySection* m_dictionary = nullptr;
    ShortcutSection* m_shortcut = nullptr;
    MicrophoneSection* m_microphone = nullptr;
    PermissionsSection* m_permissions = nullptr;
    PrivacySection* m_privacy = nullptr;
    UpdatesSection* m_updates = nullptr;
    AboutSection* m_about = nullptr;
};
