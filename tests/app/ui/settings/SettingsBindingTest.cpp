/*
 * Checks that widgets bound to a settings key show the key's default while nothing is stored,
 * write a user's edit to SharedStore exactly once, and follow writes made elsewhere. The test keys
 * each have a default unlike an empty value, so showing the default can be told apart from showing
 * nothing. A table-driven test runs a toggle row, a group of chips and a line edit through the
 * same steps, using a pair of closures that read the widget and make the user's edit.
 * Announcements are counted from SettingsNotifier::changed.
 */
#include "app/ui/settings/SettingsBinding.h"
#include "app/ui/popover/Chip.h"
#include "app/ui/settings/SettingsSwitch.h"
#include "app/ui/settings/ToggleRow.h"
#include "kit/store/SettingsNotifier.h"
#include "kit/store/SharedStore.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace SettingsBinding;

namespace {

// Keys of this test only, each with a default unlike its type's empty value.
const SettingsKey<bool> toggleKey {"test_toggle", true};
// Several chips share this key, each bound to its own language. A chip is checked when the stored
// value equals its language.
const SettingsKey<DictationLanguage> choiceKey {"test_choice", DictationLanguage::amharicEnglish};
const SettingsKey<QString> textKey {"test_text", QStringLiteral("draft")};

constexpr DictationLanguage languages[]
    = {DictationLanguage::amharic, DictationLanguage::amharicEnglish, DictationLanguage::english};

// Counts only the emissions whose first argument is this key, so announcements for other keys do
// not matter.
int announcements(const QSignalSpy& spy, const char* key)
{
    int count = 0;
    for (const QList<QVariant>& call : spy)
        count += call.at(0).toString() == QLatin1String(key) ? 1 : 0;
    return count;
}

// One option per language; shows the checked ones by their stored form ("am", "am-en", "en").
QList<Chip*> bindLanguageChoice(QWidget* parent)
{
    QList<Chip*> chips;
    for (const DictationLanguage language : languages) {
        chips << new Chip(parent);
        bindChoice(*chips.last(), choiceKey, language);
    }
    return chips;
}

// Joins the stored forms of the checked chips with "|". A single checked chip gives, for example,
// "am-en", so any extra checked chip would show up in the compared text.
QString checkedOptions(const QList<Chip*>& chips)
{
    QStringList checked;
    for (qsizetype i = 0; i < chips.size(); ++i)
        if (chips[i]->isChecked())
            checked << rawValue(languages[i]);
    return checked.join(QLatin1Char('|'));
}

// A bound widget: what it shows, and the user's edit of it.
struct Bound {
    std::function<QString()> shown;
    std::function<void()> userEdit;
};

} // namespace

TEST(SettingsBinding, WidgetShowsTheDefaultFollowsChangesElsewhereAndWritesAUserEditOnce)
{
    // Each case gives the text shown with nothing stored, after the user's edit, and after another
    // write. It also gives how to read the store and how to write elsewhere.
    struct Case {
        const char* name;
        const char* key;
        std::function<Bound(QWidget* parent)> bind;
        QString shownWhenAbsent;
        QString afterUserEdit;
        std::function<QString()> stored;
        std::function<void()> writeElsewhere;
        QString afterWriteElsewhere;
    };
    const std::vector<Case> cases {
        {"toggle", toggleKey.name,
            [](QWidget* parent) {
                auto* row = new ToggleRow(parent);
                bindToggle(*row, toggleKey);
                // The toggle key defaults to true, so the row shows "on". One click stores false,
                // and the later write of true turns it back on.
                return Bound {[row] { return QString::fromLatin1(row->isOn() ? "on" : "off"); },
                    [row] { row->toggle()->click(); }};
            },
            "on", "off", [] { return QString::fromLatin1(SharedStore::value(toggleKey) ? "on" : "off"); },
            [] { SharedStore::setValue(toggleKey, true); }, "on"},
        {"choice", choiceKey.name,
            [](QWidget* parent) {
                const QList<Chip*> chips = bindLanguageChoice(parent);
                // The user's edit clicks chips[2], the English chip, moving the stored value from
                // "am-en" to "en".
                return Bound {[chips] { return checkedOptions(chips); }, [chips] { chips[2]->click(); }};
            },
            "am-en", "en", [] { return rawValue(SharedStore::value(choiceKey)); },
            [] { SharedStore::setValue(choiceKey, DictationLanguage::amharic); }, "am"},
        {"text", textKey.name,
            [](QWidget* parent) {
                auto* field = new QLineEdit(parent);
                bindText(*field, textKey);
                return Bound {[field] { return field->text(); },
                    [field] {
                        // Selecting all first makes the typing replace "draft" rather than add to
                        // it.
                        field->selectAll();
                        QTest::keyClicks(field, QStringLiteral("Abebe"));
                        // Finishing the same edit again writes nothing more.
                        QTest::keyClick(field, Qt::Key_Return);
                        QTest::keyClick(field, Qt::Key_Return);
                    }};
            },
            "draft", "Abebe", [] { return SharedStore::value(textKey); },
            [] { SharedStore::setValue(textKey, QStringLiteral("Kebede")); }, "Kebede"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        // The parent is made anew for each case, so its widgets and their bindings are deleted
        // before the next case runs.
        const Bound bound = c.bind(&parent);
        EXPECT_EQ(bound.shown(), c.shownWhenAbsent);
        // Showing the default stores nothing.
        EXPECT_FALSE(SharedStore::store().contains(QString::fromLatin1(c.key)));

        // The spy is created after binding, so it counts only announcements caused by the user's
        // edit. The second Return in the text case must not add one.
        QSignalSpy changed(&SettingsNotifier::instance(), &SettingsNotifier::changed);
        bound.userEdit();
        EXPECT_EQ(announcements(changed, c.key), 1);
        EXPECT_EQ(c.stored(), c.afterUserEdit);
        EXPECT_EQ(bound.shown(), c.afterUserEdit);

        c.writeElsewhere();
        EXPECT_EQ(bound.shown(), c.afterWriteElsewhere);
    }
}

TEST(SettingsBinding, ChoosingTheChosenOptionAgainKeepsItChosen)
{
    QWidget parent;
    const QList<Chip*> chips = bindLanguageChoice(&parent);
    // The second click on the already checked chip leaves it checked, and the stored value stays
    // amharic.
    chips[0]->click();
    chips[0]->click();
    EXPECT_EQ(checkedOptions(chips), QStringLiteral("am"));
    EXPECT_EQ(SharedStore::value(choiceKey), DictationLanguage::amharic);
}

TEST(SettingsBinding, AFieldBeingEditedKeepsTheUsersTextOverAChangeElsewhere)
{
    QLineEdit field;
    bindText(field, textKey);
    // The field already shows the default "draft" with the cursor at its end, so the typing makes
    // "draft more".
    QTest::keyClicks(&field, QStringLiteral(" more"));
    // A write from elsewhere during an unfinished edit does not replace the user's text. Return
    // then stores that text over the other write.
    SharedStore::setValue(textKey, QStringLiteral("from elsewhere"));
    EXPECT_EQ(field.text(), QStringLiteral("draft more"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(SharedStore::value(textKey), QStringLiteral("draft more"));
    // Once the edit is written, the field follows again.
    SharedStore::setValue(textKey, QStringLiteral("later"));
    EXPECT_EQ(field.text(), QStringLiteral("later"));
}
