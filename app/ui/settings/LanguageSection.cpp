/*
 * Holds the interface-language chips, the dictation-language settings and an English-only notice.
 * The two chips set the interface language directly. The dictation choice lives in the shared
 * store under languageMode. Changes to that key or to the interface language all end in refresh,
 * which checks the matching chip, picks the mode's description and shows only the rows that apply
 * to that mode. retranslate sets the fixed texts and then calls refresh, because the mode
 * descriptions are translated there.
 */
#include "app/ui/settings/LanguageSection.h"

#include "app/core/AppState.h"
#include "app/ui/Appearance.h"
#include "app/ui/popover/Chip.h"
#include "app/ui/popover/LanguageChips.h"
#include "app/ui/popover/PopoverStyle.h"
#include "app/ui/settings/LocalModelRow.h"
#include "app/ui/settings/SettingsBinding.h"
#include "app/ui/settings/ToggleRow.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SettingsNotifier.h"
#include "kit/store/SharedStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LanguageSection::LanguageSection(AppState& appState, QWidget* parent)
    : SettingsSection(parent)
{
    m_appLanguageTitle = new QLabel(this);
    // The language names are written in their own language, whatever the interface language.
    m_amharic = new Chip(this);
    m_amharic->setText(QStringLiteral("አማርኛ"));
    m_english = new Chip(this);
    m_english->setText(QStringLiteral("English"));
    // A fixed size keeps both chips at their text width on the left of the row, with the stretch
    // taking the rest.
    for (Chip* chip : {m_amharic, m_english})
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_amharic, &Chip::clicked, this, [this] {
        // The chips are re-checked straight away; the changed signal connected below also calls
        // refresh.
        InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
        refresh();
    });
    connect(m_english, &Chip::clicked, this, [this] {
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        refresh();
    });
    auto* appLanguageRow = new QHBoxLayout;
    appLanguageRow->setSpacing(6);
    appLanguageRow->addWidget(m_amharic);
    appLanguageRow->addWidget(m_english);
    appLanguageRow->addStretch();

    m_dictationTitle = new QLabel(this);
    m_dictation = new LanguageChips(this);
    m_dictationDescription = descriptionLabel(this);
    // The local model row follows the English-readiness value from the app state.
    m_modelRow = new LocalModelRow(appState.englishReadiness(), this);
    m_fastEnglishFirst = new ToggleRow(this);
    SettingsBinding::bindToggle(*m_fastEnglishFirst, SharedStore::Key::fastEnglishFirst);

    m_englishOnlyNotice = new QWidget(this);
    m_englishOnlyTitle = new QLabel(m_englishOnlyNotice);
    m_englishOnlyTitle->setWordWrap(true);
    m_englishOnlyTitle->setFont(Appearance::font(font(), 13, QFont::DemiBold));
    m_englishOnlyText = descriptionLabel(m_englishOnlyNotice);
    m_switchToMixed = new QPushButton(m_englishOnlyNotice);
    m_switchToMixed->setFlat(true);
    m_switchToMixed->setCursor(Qt::PointingHandCursor);
    QPalette link = m_switchToMixed->palette();
    // Accent-coloured text makes the flat button look like a link.
    link.setColor(QPalette::ButtonText, PopoverStyle::accent(palette()));
    m_switchToMixed->setPalette(link);
    connect(m_switchToMixed, &QPushButton::clicked, this,
        [] { SharedStore::setValue(SharedStore::Key::languageMode, DictationLanguage::amharicEnglish); });
    auto* notice = new QVBoxLayout(m_englishOnlyNotice);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(4);
    notice->addWidget(m_englishOnlyTitle);
    notice->addWidget(m_englishOnlyText);
    notice->addWidget(m_switchToMixed, 0, Qt::AlignLeft);

    body()->addWidget(m_appLanguageTitle);
    body()->addLayout(appLanguageRow);
    body()->addWidget(m_dictationTitle);
    body()->addWidget(m_dictation, 0, Qt::AlignLeft);
    body()->addWidget(m_dictationDescription);
    body()->addWidget(m_modelRow);
    body()->addWidget(m_fastEnglishFirst);
    body()->addWidget(m_englishOnlyNotice);

    SettingsNotifier::instance().watch(SharedStore::Key::languageMode, this, [this] { refresh(); });
    connect(&InterfaceLanguage::instance(), &InterfaceLanguage::changed, this, &LanguageSection::refresh);
    retranslate();
}

QString LanguageSection::dictationDescription() const
{
    return m_dictationDescription->text();
}

void LanguageSection::refresh()
{
    const bool amharic = InterfaceLanguage::instance().isAmharic();
    m_amharic->setChecked(amharic);
    m_english->setChecked(!amharic);
    // amharicEnglish shows the model row and the fast-English switch and hides the notice. english
    // shows the model row and the notice. amharic hides all three.
    const DictationLanguage language = SharedStore::value(SharedStore::Key::languageMode);
    switch (language) {
    case DictationLanguage::amharic:
        m_dictationDescription->setText(tr("English words are written in Ge'ez script."));
        break;
    case DictationLanguage::amharicEnglish:
        m_dictationDescription->setText(tr("Detects both. Genuinely English words stay in Latin script."));
        break;
    case DictationLanguage::english:
        m_dictationDescription->setText(
            tr("Runs on this computer — instant, offline, and it doesn't count against your daily minutes."));
        break;
    }
    m_modelRow->setVisible(language != DictationLanguage::amharic);
    // The row is refreshed even while hidden, so it is up to date when it is shown.
    m_modelRow->refresh();
    m_fastEnglishFirst->setVisible(language == DictationLanguage::amharicEnglish);
    m_englishOnlyNotice->setVisible(language == DictationLanguage::english);
}

void LanguageSection::retranslate()
{
    setTitle(tr("Language"));
    m_appLanguageTitle->setText(tr("App language"));
    m_dictationTitle->setText(tr("Dictation language"));
    m_fastEnglishFirst->setTexts(tr("Speed up English automatically"),
        tr("When you speak only English, it's transcribed instantly on this computer. Amharic still goes to the "
           "cloud as usual — you don't have to switch anything."));
    m_englishOnlyTitle->setText(tr("This mode can't write Amharic — it hears everything as English."));
    m_englishOnlyText->setText(tr("\"Amharic + English\" now detects English on its own and is just as fast, and "
                                  "Amharic still works. You only need this mode to guarantee nothing ever leaves "
                                  "your computer."));
    m_switchToMixed->setText(tr("Switch to Amharic + English"));
    // The dictation-mode descriptions are translated in refresh, so this call puts them in the new
    // language.
    refresh();
}
