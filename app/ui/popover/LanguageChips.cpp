/*
 * Lays out one Chip per entry of the languages array in a row. Each chip is bound through
 * SettingsBinding to the languageMode setting, with its own language as the value. Labels come
 * from displayName and are set again on every LanguageChange.
 */
#include "app/ui/popover/LanguageChips.h"

#include "app/ui/popover/Chip.h"
#include "app/ui/settings/SettingsBinding.h"
#include "kit/store/DictationLanguage.h"
#include "kit/store/SettingsKeys.h"

#include <QEvent>
#include <QHBoxLayout>

namespace {

// m_chips is filled in this order, so retranslate indexes both with the same i; adding a language
// here adds a chip.
constexpr DictationLanguage languages[]
    = {DictationLanguage::amharic, DictationLanguage::amharicEnglish, DictationLanguage::english};

} // namespace

LanguageChips::LanguageChips(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const DictationLanguage language : languages) {
        auto* chip = new Chip(this);
        // A chip is a choice, not a toggle: pressing the selected one keeps it selected.
        SettingsBinding::bindChoice(*chip, SharedStore::Key::languageMode, language);
        layout->addWidget(chip);
        m_chips << chip;
    }
    retranslate();
}

void LanguageChips::retranslate()
{
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setText(displayName(languages[i]));
}

void LanguageChips::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
