/*
 * Builds the settings page. Every section is created inside one width-capped content widget,
 * stacked in a fixed order, centred between stretches and placed in a scroll area that only
 * scrolls vertically. m_sections keeps that order and is what refresh() walks, after reloading the
 * quota snapshot so the Plan section reads current figures. Showing the view and activating its
 * window both trigger refresh(), and showing also asks the quota model to refresh from the
 * backend.
 */
#include "app/ui/settings/SettingsView.h"

#include "app/core/AppState.h"
#include "app/core/QuotaModel.h"
#include "app/platform/Platform.h"
#include "app/ui/settings/AboutSection.h"
#include "app/ui/settings/AccuracySection.h"
#include "app/ui/settings/DictionarySection.h"
#include "app/ui/settings/GeneralSection.h"
#include "app/ui/settings/LanguageSection.h"
#include "app/ui/settings/MicrophoneSection.h"
#include "app/ui/settings/PermissionsSection.h"
#include "app/ui/settings/PlanSection.h"
#include "app/ui/settings/PrivacySection.h"
#include "app/ui/settings/ShortcutSection.h"
#if MERAVOX_UPDATES_ENABLED
#include "app/ui/settings/UpdatesSection.h"
#endif

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

SettingsView::SettingsView(AppState& appState, UpdateService* updates, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
{
    auto* content = new QWidget;
    content->setMaximumWidth(maximumContentWidth);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(24, 24, 24, 24);
    sections->setSpacing(20);

    Platform& platform = appState.platform();
    // Sections are parented to the content widget, so Qt deletes them with the page.
    m_plan = new PlanSection(appState.quota(), content);
    m_general = new GeneralSection(*platform.loginItem, content);
    m_language = new LanguageSection(appState, content);
    m_accuracy = new AccuracySection(content);
    m_dictionary = new DictionarySection(content);
    m_shortcut = new ShortcutSection(*platform.globalShortcut, content);
    m_microphone = new MicrophoneSection(appState, content);
    m_permissions = new PermissionsSection(appState, content);
    m_privacy = new PrivacySection(content);
#if MERAVOX_UPDATES_ENABLED
    if (updates != nullptr)
        m_updates = new UpdatesSection(*updates, content);
#else
    (void)updates;
#endif
    m_about = new AboutSection(content);
    // Updates, when it is created, goes between Privacy and About. m_updates stays null in builds
    // without the update service or when none is passed, and is then skipped.
    m_sections
        = {m_plan, m_general, m_language, m_accuracy, m_dictionary, m_shortcut, m_microphone, m_permissions, m_privacy};
    if (m_updates != nullptr)
        m_sections << m_updates;
    m_sections << m_about;
    for (SettingsSection* section : std::as_const(m_sections))
        sections->addWidget(section);
    // The trailing stretch keeps the sections packed at the top when the viewport is taller than
    // they are.
    sections->addStretch();

    // A microphone change makes the Permissions section re-read its state at once.
    connect(m_microphone, &MicrophoneSection::microphoneChanged, m_permissions, &PermissionsSection::refresh);
    connect(m_permissions, &PermissionsSection::setupRequested, this, &SettingsView::setupRequested);

    // Centred in the page, never wider than the content's maximum.
    auto* centre = new QWidget;
    auto* centring = new QHBoxLayout(centre);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addStretch();
    // The side stretches split the spare width equally, which centres the capped content.
    centring->addWidget(content, 1);
    centring->addStretch();
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(centre);
    // With no fill on the viewport or the inner widget, the page's own background shows through
    // the scroll area.
    m_scroll->viewport()->setAutoFillBackground(false);
    centre->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

void SettingsView::refresh()
{
    m_appState.quota().reload();
    for (SettingsSection* section : std::as_const(m_sections))
        section->refresh();
}

void SettingsView::showEvent(QShowEvent* event)
{
    refresh();
    // Fresh figures from the backend, then the snapshot again.
    m_appState.quota().refresh();
    QWidget::showEvent(event);
}

void SettingsView::changeEvent(QEvent* event)
{
    // Only gaining activation counts: losing it, or an activation change while hidden, does
    // nothing.
    if (event->type() == QEvent::ActivationChange && isVisible() && isActiveWindow())
        refresh();
    QWidget::changeEvent(event);
}
