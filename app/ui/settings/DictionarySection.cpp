/*
 * Edits the personal dictionary in the shared store: a field with an Add button adds a word, the
 * chips remove one, and a Reset button clears the kept spellings. Every change ends in refresh,
 * whether it is made here or reported by SettingsNotifier for the dictionary or kept-spelling
 * keys. refresh reloads the words into the chips, shows either the chips or the empty label, and
 * shows the kept count only when it is above zero.
 */
#include "app/ui/settings/DictionarySection.h"

#include "app/ui/settings/FlowChips.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SettingsNotifier.h"
#include "kit/store/SharedStore.h"
#include "kit/store/UserWords.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DictionarySection::DictionarySection(QWidget* parent)
    : SettingsSection(parent)
{
    m_description = descriptionLabel(this);
    m_field = new QLineEdit(this);
    m_add = new QPushButton(this);
    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    addRow->addWidget(m_field, 1);
    addRow->addWidget(m_add);
    m_chips = new FlowChips(this);
    m_empty = descriptionLabel(this);
    m_keptRow = new QWidget(this);
    m_kept = new QLabel(m_keptRow);
    m_reset = new QPushButton(m_keptRow);
    auto* keptLayout = new QHBoxLayout(m_keptRow);
    keptLayout->setContentsMargins(0, 0, 0, 0);
    keptLayout->addWidget(m_kept, 1);
    keptLayout->addWidget(m_reset);

    body()->addWidget(m_description);
    body()->addLayout(addRow);
    body()->addWidget(m_chips);
    body()->addWidget(m_empty);
    body()->addWidget(m_keptRow);

    // Pressing Return in the field and clicking Add take the same path.
    connect(m_field, &QLineEdit::returnPressed, this, &DictionarySection::addWord);
    connect(m_add, &QPushButton::clicked, this, &DictionarySection::addWord);
    connect(m_chips, &FlowChips::removeRequested, this, &DictionarySection::removeWord);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        UserWords::clearKeptSpellings();
        refresh();
    });
    // The editor adds words and kept spellings too, also from another process.
    SettingsNotifier& settings = SettingsNotifier::instance();
    settings.watch(SharedStore::Key::dictionary, this, [this] { refresh(); });
    settings.watch(SharedStore::Key::spellKeptWords, this, [this] { refresh(); });
    retranslate();
}

bool DictionarySection::emptyShown() const
{
    return !m_empty->isHidden();
}

QString DictionarySection::keptLine() const
{
    return m_keptRow->isHidden() ? QString() : m_kept->text();
}

void DictionarySection::addWord()
{
    // The section does no filtering of its own. Whatever addToDictionary keeps, the field is
    // cleared and refresh shows the stored result.
    UserWords::addToDictionary(m_field->text());
    m_field->clear();
    refresh();
}

void DictionarySection::removeWord(const QString& word)
{
    QStringList words = UserWords::load().dictionary;
    // The store is written only when something was removed, but refresh runs either way.
    if (words.removeAll(word) > 0)
        SharedStore::setValue(SharedStore::Key::dictionary, words);
    refresh();
}

void DictionarySection::refresh()
{
    const QStringList words = UserWords::load().dictionary;
    m_chips->setItems(words);
    m_chips->setVisible(!words.isEmpty());
    m_empty->setVisible(words.isEmpty());
    // With two kept spellings the row shows "Kept spellings: 2"; with none the row is hidden.
    const qsizetype kept = UserWords::load().keptSpellings.size();
    m_keptRow->setVisible(kept > 0);
    m_kept->setText(tr("Kept spellings: ") + QString::number(kept));
}

void DictionarySection::retranslate()
{
    setTitle(tr("Personal dictionary"));
    m_description->setText(tr("Names and special terms — helps them transcribe correctly."));
    m_field->setPlaceholderText(tr("Add a word"));
    m_add->setText(tr("Add"));
    m_empty->setText(tr("Empty for now"));
    m_reset->setText(tr("Reset"));
    // refresh rebuilds the kept line, whose prefix is translated.
    refresh();
}
