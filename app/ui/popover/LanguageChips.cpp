#include "app/ui/popover/LanguageChips.h"

#include "app/ui/popover/Chip.h"

#include <QEvent>
#include <QHBoxLayout>

namespace {

constexpr AppState::DictationLanguage languages[] = {AppState::DictationLanguage::amharic,
    AppState::DictationLanguage::amharicEnglish, AppState::DictationLanguage::english};

} // namespace

LanguageChips::LanguageChips(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const AppState::DictationLanguage language : languages) {
        auto* chip = new Chip(this);
        // A chip is a choice, not a toggle: pressing the selected one keeps it selected.
        connect(chip, &QAbstractButton::clicked, this, [this, language] {
            m_appState.setDictationLanguage(language);
            refresh();
        });
        layout->addWidget(chip);
        m_chips << chip;
    }
    connect(&m_appState, &AppState::dictationLanguageChanged, this, &LanguageChips::refresh);
    refresh();
}

void LanguageChips::refresh()
{
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const AppState::DictationLanguage language = languages[i];
        m_chips[i]->setText(AppState::displayName(language));
        m_chips[i]->setChecked(language == m_appState.dictationLanguage());
    }
}

void LanguageChips::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
