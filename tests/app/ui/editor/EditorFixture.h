#pragma once

#include "app/ui/editor/AmharicTextEditor.h"
#include "app/ui/editor/SpellingController.h"
#include "kit/store/InterfaceLanguage.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// An editor on screen (offscreen platform) with the shipped spell checker. The sample holds two
// words the checker flags ("ሰንጥረዥ", twice, and "ይፈጥርል") and words it knows.
class EditorTest : public testing::Test {
protected:
    static inline const QString sample = QStringLiteral("ሰንጥረዥ ወንድሜ ዛሬ ይፈጥርል አነበብኩ ሰንጥረዥ");

    void SetUp() override
    {
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        editor = std::make_unique<AmharicTextEditor>();
        editor->resize(600, 240);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }

    void TearDown() override
    {
        editor.reset();
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    }

    SpellingController& spelling() { return editor->spelling(); }

    // Puts `text` in through the binding and waits for its check to be applied with marks.
    void review(const QString& text)
    {
        // A user edit just before holds off the binding until the event loop turns.
        QCoreApplication::processEvents();
        // Marks of the text before may still match words at the same places: wait for a check.
        QSignalSpy applied(&spelling(), &SpellingController::flagsApplied);
        editor->setText(text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !applied.isEmpty() && !spelling().liveFlags().isEmpty(); }, 20000))
            << "no spelling marks: are the spelling resources built?";
    }

    // The live flag of `word` (its first occurrence from `from`).
    SpellingController::Flag flagOf(const QString& word, qsizetype from = 0)
    {
        for (const auto& flag : spelling().liveFlags()) {
            if (flag.word == word && flag.location >= from)
                return flag;
        }
        ADD_FAILURE() << "no flag for " << word.toStdString();
        return {};
    }

    // The centre of the character at `index`, in viewport coordinates.
    QPoint pointAt(int index)
    {
        QTextCursor cursor(editor->document());
        cursor.setPosition(index);
        const QRect caret = editor->cursorRect(cursor);
        return {caret.left() + 1, caret.center().y()};
    }

    std::unique_ptr<AmharicTextEditor> editor;
};
