// The transcript editor's spelling review on real widgets and the shipped spell checker.
#include "EditorFixture.h"

#include "kit/store/UserWords.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QUrl>

namespace {

// Turns a menu's actions into their texts and writes each separator as "—". A whole menu can then
// be compared with one string list, as the context menu rows do.
QStringList titles(const QList<QAction*>& actions)
{
    QStringList result;
    for (QAction* action : actions)
        result << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return result;
}

// The proposals menu a click has just popped up, if any.
QMenu* openMenu(SpellingController& spelling)
{
    // After a close, spelling.menu() can still return a menu for a moment (the tests wait for it
    // to become null). So only a visible menu counts as popped up, and a null or hidden one gives
    // nullptr.
    QMenu* menu = spelling.menu();
    return menu != nullptr && menu->isVisible() ? menu : nullptr;
}

} // namespace

// Three live flags are expected because the sample holds "ሰንጥረዥ" twice and "ይፈጥርል" once. Each flag
// must have exactly one mark, in the same order, underlined in the spell-check style and covering
// exactly the flagged word.
TEST_F(EditorTest, MarksOnlyLiveFlagsWithTheMisspellingUnderline)
{
    review(sample);
    const auto flags = spelling().liveFlags();
    QStringList words;
    for (const auto& flag : flags)
        words << flag.word;
    EXPECT_EQ(words, (QStringList {"ሰንጥረዥ", "ይፈጥርል", "ሰንጥረዥ"}));
    const auto marks = editor->extraSelections();
    // This is an ASSERT rather than an EXPECT because the loop below indexes both lists with the
    // same i, so unequal sizes would read past the shorter one.
    ASSERT_EQ(marks.size(), flags.size());
    for (qsizetype i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
        EXPECT_EQ(marks[i].cursor.selectedText(), flags[i].word);
    }

    // An edit inside the first word makes its flag stale at once: no mark, no menu, no action.
    const auto first = flagOf("ሰንጥረዥ");
    // Position 1 lies between the first and second characters of the first word. The insert turns
    // "ሰንጥረዥ" into "ሰለንጥረዥ", so the flag taken before the edit no longer matches the text.
    QTextCursor cursor(editor->document());
    cursor.setPosition(1);
    cursor.insertText(QStringLiteral("ለ"));
    EXPECT_FALSE(spelling().flagAt(0).has_value());
    // replaceWord refuses the stale flag and returns false; the next line shows that the typed
    // character stayed instead of the proposal going in.
    EXPECT_FALSE(spelling().replaceWord(first, QStringLiteral("ሰንጠረዥ")));
    EXPECT_TRUE(editor->text().startsWith(QStringLiteral("ሰለንጥረዥ")));

    // Clearing the text removes every mark.
    QCoreApplication::processEvents();
    editor->setText(QString());
    // Marks are removed asynchronously, so the test polls for up to two seconds; afterwards no
    // flags of any kind, stale or live, remain.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->extraSelections().isEmpty(); }, 2000));
    EXPECT_TRUE(spelling().flags().isEmpty());
}

// Each row clicks a position and states whether the proposals menu should open. location + 1 is
// inside the word, location + length is the caret position right after its last character, and two
// characters into "ወንድሜ" is inside a word with no flag.
TEST_F(EditorTest, APlainClickOnOrJustAfterAMarkedWordOpensItsMenuOtherClicksDoNot)
{
    review(sample);
    const auto flag = flagOf("ይፈጥርል");
    struct Row {
        const char* what;
        int index;
        bool opens;
    };
    const Row rows[] = {
        {"inside the marked word", int(flag.location + 1), true},
        {"just after its last character", int(flag.location + flag.length), true},
        {"inside a known word", int(sample.indexOf(QStringLiteral("ወንድሜ")) + 2), false},
    };
    for (const Row& row : rows) {
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, pointAt(row.index));
        QMenu* menu = openMenu(spelling());
        EXPECT_EQ(menu != nullptr, row.opens) << row.what;
        if (menu != nullptr) {
            // The menu begins with the flag's suggestions in order. Only that many leading items
            // are compared, so the items after them are not checked here.
            EXPECT_EQ(titles(menu->actions()).mid(0, flag.suggestions.size()), flag.suggestions) << row.what;
            menu->close();
            // The next row's click must not see this menu, so the loop waits until the controller
            // has let it go.
            EXPECT_TRUE(QTest::qWaitFor([&] { return spelling().menu() == nullptr; }, 1000));
        }
    }

    // A click that leaves a selection (here: with Shift held, extending it) opens nothing.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, pointAt(0));
    if (QMenu* menu = openMenu(spelling()))
        menu->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return spelling().menu() == nullptr; }, 1000));
    // With Shift held, the click extends the selection from 0 to location + 1. A click that leaves
    // a selection must open no menu, even inside a marked word.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ShiftModifier, pointAt(int(flag.location + 1)));
    EXPECT_TRUE(editor->textCursor().hasSelection());
    EXPECT_EQ(openMenu(spelling()), nullptr);
}

// The trailing " hello" adds a Latin-letter word to the sample. Each row's menu must keep every
// standard item and add its own items in front, so counts are compared against a freshly built
// standard context menu.
TEST_F(EditorTest, TheContextMenuGainsItemsByTheKindOfWord)
{
    review(sample + QStringLiteral(" hello"));
    const auto flag = flagOf("ይፈጥርል");
    // The standard menu is built only to count its actions; the unique_ptr deletes it at the end
    // of the statement.
    const int standard = int(std::unique_ptr<QMenu>(editor->createStandardContextMenu())->actions().size());
    struct Row {
        const char* what;
        int index;
        QStringList top; // the added items, then one standard item count check
        int added;
    };
    QStringList flagged {QStringLiteral("Add “ይፈጥርል” to Dictionary")};
    flagged += flag.suggestions;
    // For a flagged word the added items are the add item, each suggestion, a separator, "Keep as
    // written", "Type a correction…" and two more separators. With n suggestions that makes n + 6
    // items ahead of the standard ones.
    flagged += QStringList {"—", "Keep as written", "Type a correction…", "—", "—"};
    const Row rows[] = {
        {"a word in Latin letters", int(editor->text().indexOf(QStringLiteral("hello")) + 1), {}, 0},
        {"an Ethiopic word without a flag", int(sample.indexOf(QStringLiteral("ወንድሜ")) + 1),
            {QStringLiteral("Add “ወንድሜ” to Dictionary"), QStringLiteral("—")}, 2},
        {"a flagged word", int(flag.location + 2), flagged, int(flagged.size())},
    };
    for (const Row& row : rows) {
        std::unique_ptr<QMenu> menu(editor->contextMenu(row.index));
        const QStringList all = titles(menu->actions());
        // A total equal to the standard count plus the added count shows that no standard item was
        // dropped.
        EXPECT_EQ(all.size(), standard + row.added) << row.what;
        EXPECT_EQ(all.mid(0, row.top.size()), row.top) << row.what;
    }

    // The add item adds the word to the personal dictionary.
    std::unique_ptr<QMenu> menu(editor->contextMenu(int(flag.location + 1)));
    // The first action is the add item, as the rows above check; UserWords::load() then reads the
    // stored personal dictionary back.
    menu->actions().first()->trigger();
    EXPECT_TRUE(UserWords::load().dictionary.contains(QStringLiteral("ይፈጥርል")));

    // In Amharic the item reads as the interface language says.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    // Widgets re-label on the LanguageChange event, which Qt posts.
    QCoreApplication::processEvents();
    // This menu is built after the language change, so its labels come from the Amharic strings;
    // TearDown sets English again for the next test.
    std::unique_ptr<QMenu> amharic(editor->contextMenu(int(flag.location + 1)));
    EXPECT_EQ(amharic->actions().first()->text(), QStringLiteral("“ይፈጥርል” ወደ መዝገበ ቃላት ጨምር"));
    EXPECT_TRUE(titles(amharic->actions()).contains(QStringLiteral("እንደተጻፈ ይቆይ")));
}

// "Keep as written" is chosen twice for the same word. The stored kept spellings must hold the
// word only once, and the text must not change.
TEST_F(EditorTest, KeepAsWrittenUnmarksEveryOccurrenceAndStoresTheWordOnce)
{
    review(sample);
    for (int time = 0; time < 2; ++time) {
        const auto actions = spelling().menuItems(flagOf("ሰንጥረዥ"), this->editor.get());
        const auto keep = std::find_if(
            actions.begin(), actions.end(), [](QAction* a) { return a->text() == QLatin1String("Keep as written"); });
        ASSERT_NE(keep, actions.end());
        (*keep)->trigger();
        if (time == 0) {
            QStringList words;
            for (const auto& flag : spelling().liveFlags())
                words << flag.word;
            // After one Keep, both occurrences of "ሰንጥረዥ" lose their flags, leaving only "ይፈጥርል"
            // and its single mark.
            EXPECT_EQ(words, QStringList {"ይፈጥርል"});
            EXPECT_EQ(editor->extraSelections().size(), 1);
            // Put the flag back so that it can be chosen a second time.
            auto flags = spelling().flags();
            // Location 0 and length 5 cover the five characters of the first "ሰንጥረዥ". The restored
            // flag is therefore live again, and flagOf finds it on the second pass.
            flags.prepend({0, 5, QStringLiteral("ሰንጥረዥ"), {QStringLiteral("ሰንጠረዥ")}});
            spelling().applyFlags(flags);
        }
    }
    // The count is 1 even though Keep ran twice, so keeping an already kept spelling adds no
    // duplicate.
    EXPECT_EQ(UserWords::load().keptSpellings.count(QStringLiteral("ሰንጥረዥ")), 1);
    EXPECT_EQ(editor->text(), sample);
}

TEST_F(EditorTest, ATypedCorrectionReplacesOnlyTheClickedOccurrenceWhenItChangesSomething)
{
    struct Row {
        const char* what;
        QString typed;
        bool replace; // Replace, else Cancel
        QString expected;
    };
    // This is the sample with its last "ሰንጥረዥ" replaced, the result of the only row that changes
    // the text. The spaces and newline around the typed word are trimmed away.
    const QString second = QStringLiteral("ሰንጥረዥ ወንድሜ ዛሬ ይፈጥርል አነበብኩ ሰንጠረዥ");
    const Row rows[] = {
        {"a new word, replaced", QStringLiteral("  ሰንጠረዥ \n"), true, second},
        {"blank after trimming", QStringLiteral("   "), true, sample},
        {"the flagged word itself", QStringLiteral("ሰንጥረዥ"), true, sample},
        {"cancelled", QStringLiteral("ሰንጠረዥ"), false, sample},
    };
    for (const Row& row : rows) {
        // Clearing first discards the previous row's replacement, so each row reviews the sample
        // afresh and waits for a new check.
        editor->setText(QString());
        review(sample);
        // A start of 10 skips the occurrence at 0. The second "ሰንጥረዥ" starts at index 26 (5+1,
        // 4+1, 2+1, 5+1 and 5+1 characters of words and spaces before it), so the last occurrence
        // is the one corrected.
        const auto last = flagOf("ሰንጥረዥ", 10);
        spelling().typeCorrection(last);
        QDialog* dialog = spelling().correctionDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("correctionField"));
        ASSERT_NE(field, nullptr);
        // The field starts with the flagged word itself, which is why submitting it unchanged (the
        // third row) leaves the text as it was.
        EXPECT_EQ(field->text(), QStringLiteral("ሰንጥረዥ"));
        field->setText(row.typed);
        const QString button = row.replace ? QStringLiteral("Replace") : QStringLiteral("Cancel");
        QPushButton* target = nullptr;
        // Buttons are matched by their English text; if several match, the last one found is
        // clicked.
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->text() == button)
                target = b;
        }
        ASSERT_NE(target, nullptr) << row.what;
        target->click();
        EXPECT_EQ(editor->text(), row.expected) << row.what;
    }
}

// Picking a proposal must replace exactly the flagged range, leave the caret right after the new
// word with nothing selected, and be undone by a single undo.
TEST_F(EditorTest, APickedProposalIsOneUndoStepWithTheCaretAfterIt)
{
    review(sample);
    const auto flag = flagOf("ይፈጥርል");
    ASSERT_FALSE(flag.suggestions.isEmpty());
    const QString proposal = flag.suggestions.first();
    // The first item is taken as the first suggestion, the same order the popup menu shows in the
    // click test.
    const auto items = spelling().menuItems(flag, editor.get());
    items.first()->trigger();
    QString expected = sample;
    // The expected text swaps the range [location, location + length) for the proposal, so the
    // caret should sit at location + proposal.size().
    expected.replace(flag.location, flag.length, proposal);
    EXPECT_EQ(editor->text(), expected);
    EXPECT_EQ(editor->textCursor().position(), flag.location + proposal.size());
    EXPECT_FALSE(editor->textCursor().hasSelection());

    std::unique_ptr<QMenu> menu(editor->contextMenu(0));
    const QList<QAction*> actions = menu->actions();
    // The undo item is found by its object name, so the check below is on the label it carries for
    // the last step.
    const auto undo = std::find_if(
        actions.begin(), actions.end(), [](QAction* a) { return a->objectName() == QLatin1String("edit-undo"); });
    ASSERT_NE(undo, actions.end());
    EXPECT_EQ((*undo)->text(), QStringLiteral("Undo Correction"));

    // One undo brings back the whole sample, so the replacement was recorded as a single step.
    editor->undo();
    EXPECT_EQ(editor->text(), sample);
}

// Text set through the binding replaces the text under an existing selection. Both ends of the
// selection are cut to the new length instead of staying beyond it.
TEST_F(EditorTest, TextFromTheBindingClampsTheSelectionToTheNewText)
{
    editor->setText(QStringLiteral("ሰላም ወንድሜ ዛሬ ቡና ጠጣን"));
    QTextCursor selection(editor->document());
    selection.setPosition(5);
    // This selects positions 5 to 14, from inside the second word to the end of the fourth.
    selection.setPosition(14, QTextCursor::KeepAnchor);
    editor->setTextCursor(selection);
    // 7 characters: the selection ends at the new end.
    editor->setText(QStringLiteral("ሰላም ወንድ"));
    EXPECT_EQ(editor->textCursor().selectionStart(), 5);
    EXPECT_EQ(editor->textCursor().selectionEnd(), 7);
    // 2 characters: it starts there too.
    editor->setText(QStringLiteral("ሰላ"));
    EXPECT_EQ(editor->textCursor().selectionStart(), 2);
    EXPECT_EQ(editor->textCursor().selectionEnd(), 2);
}

// While an input method has marked text, neither the binding's setText nor a finished check may
// touch the editor. Checking resumes once the composition is committed.
TEST_F(EditorTest, ACheckWaitsWhileAnInputMethodComposes)
{
    review(sample);
    // The flags are emptied, so any flags seen later must come from a check applied after this
    // point.
    spelling().applyFlags({});
    // A preedit of "ሰ" with no attributes leaves marked text in the editor, as an input method
    // does in the middle of a syllable.
    QInputMethodEvent compose(QStringLiteral("ሰ"), {});
    QCoreApplication::sendEvent(editor.get(), &compose);
    ASSERT_TRUE(editor->hasMarkedText());
    // The binding leaves the composition alone.
    editor->setText(QStringLiteral("ሌላ ጽሑፍ"));
    EXPECT_EQ(editor->text(), sample);

    const int before = spelling().checksStarted();
    spelling().scheduleCheck(std::chrono::milliseconds(0));
    // Waiting for at least two more checks to start makes sure a check ran during the composition.
    // None of their flags may have been applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spelling().checksStarted() > before + 1; }, 5000));
    EXPECT_TRUE(spelling().flags().isEmpty()) << "a check was applied during the composition";

    QInputMethodEvent commit;
    // An empty commit string ends the composition without inserting anything, after which a check
    // is applied and the marks return.
    commit.setCommitString(QString());
    QCoreApplication::sendEvent(editor.get(), &commit);
    EXPECT_FALSE(editor->hasMarkedText());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !spelling().liveFlags().isEmpty(); }, 5000));
}

TEST_F(EditorTest, AFileDragInsertsNothing)
{
    editor->setText(QStringLiteral("ሰንጠረዥ"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/talk.ogg"))});
    data.setText(QStringLiteral("/tmp/talk.ogg"));
    const QPoint at = pointAt(2);
    // The drag carries both a local file URL and its path as text; it must be refused at enter and
    // at drop, with the text left as it was.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(editor->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(editor->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(editor->text(), QStringLiteral("ሰንጠረዥ"));
}

// A long dictation is shown in paragraphs of a few sentences so that typing stays fast; the text
// itself keeps its spaces, and only the user's own newlines are newlines.
TEST_F(EditorTest, ALongParagraphIsShownInPartsAndReadBackAsWritten)
{
    // Sixty 20-character sentences plus the 4-character "መጨረሻ" make a 1204-character paragraph.
    // That is over the 1000-character block bound checked below, so the test passes only if the
    // editor splits the paragraph.
    QString paragraph;
    for (int i = 0; i < 60; ++i)
        paragraph += QStringLiteral("ሰላም ወንድሜ ዛሬ ቡና ጠጣን። ");
    paragraph += QStringLiteral("መጨረሻ");
    const QString written = QStringLiteral("ርዕስ\n") + paragraph + QStringLiteral("\nአጭር መስመር።");
    editor->setText(written);
    EXPECT_EQ(editor->text(), written);
    // The heading, the short last line and a split paragraph together need more than four blocks.
    EXPECT_GT(editor->document()->blockCount(), 4) << "the long paragraph is shown in parts";
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
        EXPECT_LT(block.length(), 1000) << block.text().toStdString();

    // Setting the same text again changes nothing; a copy across a part's end gives the space.
    QSignalSpy edited(editor.get(), &AmharicTextEditor::textEdited);
    editor->setText(written);
    EXPECT_EQ(edited.count(), 0);
    QTextCursor all(editor->document());
    all.select(QTextCursor::Document);
    editor->setTextCursor(all);
    editor->copy();
    // The clipboard holds exactly the written text. The breaks between parts come back as the
    // spaces they stand for, and the user's newlines stay newlines.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), written);

    // Typing at the end of a part and a newline of the user's own.
    const QTextBlock second = editor->document()->findBlockByNumber(2);
    ASSERT_TRUE(second.isValid());
    // A block's length counts its trailing separator, so position + length - 1 is the last
    // position inside block 2, just before its break.
    const int partEnd = second.position() + second.length() - 1;
    QTextCursor caret(editor->document());
    caret.setPosition(partEnd);
    editor->setTextCursor(caret);
    // The key press has key code 0 and carries only text, the way a syllable arrives without a key
    // of its own.
    QKeyEvent syllable(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ሀ"));
    QCoreApplication::sendEvent(editor.get(), &syllable);
    QTest::keyClick(editor.get(), Qt::Key_Return);
    QString expected = written;
    // Inserting at partEnd in the plain string matches the document because each part break takes
    // the single position of the space it shows.
    expected.insert(partEnd, QStringLiteral("ሀ\n"));
    EXPECT_EQ(editor->text(), expected);
    ASSERT_FALSE(edited.isEmpty());
    // textEdited carries the full text as its first argument, so the last emission must already
    // include the new syllable and newline.
    EXPECT_EQ(edited.last().at(0).toString(), expected);

    // Deleting a part's end joins the sentences, as deleting the space would; a newline typed
    // there afterwards is the user's.
    ASSERT_TRUE(editor->document()->findBlockByNumber(4).isValid());
    // At the start of block 4, Backspace deletes the break before it, which in the text is the
    // space at fourth - 1. The Return typed next puts a real newline at that same index.
    const int fourth = editor->document()->findBlockByNumber(4).position();
    caret.setPosition(fourth);
    editor->setTextCursor(caret);
    QTest::keyClick(editor.get(), Qt::Key_Backspace);
    QString joined = expected;
    joined.remove(fourth - 1, 1);
    EXPECT_EQ(editor->text(), joined);
    QTest::keyClick(editor.get(), Qt::Key_Return);
    joined.insert(fourth - 1, u'\n');
    EXPECT_EQ(editor->text(), joined);
}
