/*
 * Runs the editor's spell checker over a fixed sample off screen and reports the results as
 * "SPELL" lines on stdout, plus two PNGs. run prepares a scratch home, the offscreen platform and
 * a QApplication, puts the sample into an AmharicTextEditor and starts the event loop. Review then
 * reacts to each flagsApplied signal: it records the first marks, replaces the first marked word,
 * and writes the second picture once the check after the replacement arrives. The exit code is
 * whatever QCoreApplication::exit receives.
 */
#include "SpellcheckRender.h"

#include "ScratchHome.h"

#include "app/ui/WidgetPicture.h"
#include "app/ui/editor/AmharicTextEditor.h"
#include "app/ui/editor/SpellingController.h"
#include "kit/store/InterfaceLanguage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStyle>
#include <QTimer>

#include <cstdio>

namespace {

// One line each: a line break inside the text is written as "\n".
void print(QString line)
{
    // Escaping the break keeps each report on one line, so a reader can split stdout on newlines.
    // The flush makes each line visible even if the process exits soon after.
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

bool snapshot(QWidget& view, const QString& path)
{
    if (!WidgetPicture::write(view, path, Qt::white))
        return false;
    print(QStringLiteral("SPELL snapshot: %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

QString describe(const SpellingController::Flag& flag)
{
    // Example: a flag at location 3 with length 6 and two suggestions prints as "word at 3+6 →
    // first, second".
    return QStringLiteral("%1 at %2+%3 → %4")
        .arg(flag.word)
        .arg(flag.location)
        .arg(flag.length)
        .arg(flag.suggestions.join(QStringLiteral(", ")));
}

// Drives the review step by step from the controller's signals: the first applied check marks
// the sample, the second follows the replacement.
class Review : public QObject {
public:
    Review(AmharicTextEditor& editor, QString directory)
        : m_editor(editor)
        , m_directory(std::move(directory))
    {
        connect(&editor.spelling(), &SpellingController::flagsApplied, this, &Review::onFlags);
    }

    int status = 1;

private:
    // m_step moves from 0 to 1 to 2. At step 2 no further signal does anything, so a late check
    // cannot write a third picture or call exit again.
    void onFlags()
    {
        SpellingController& spelling = m_editor.spelling();
        const QList<SpellingController::Flag> flags = spelling.liveFlags();
        if (m_step == 0) {
            if (flags.isEmpty())
                return; // the empty editor's own check, before the sample went in
            m_step = 1;
            for (const auto& flag : flags)
                print(QStringLiteral("SPELL marked: %1").arg(describe(flag)));
            // With fewer than two marks the sample no longer tests what it should, so the run ends
            // with 1 instead of taking pictures.
            if (flags.size() < 2) {
                std::fputs("meravox: the sample should hold two misspelt words\n", stderr);
                QCoreApplication::exit(1);
                return;
            }
            QStringList titles;
            // Separators are printed as "—", so the printed menu keeps the same items in the same
            // order as the real one.
            for (QAction* item : spelling.menuItems(flags.first(), this))
                titles << (item->isSeparator() ? QStringLiteral("—") : item->text());
            print(QStringLiteral("SPELL menu: %1").arg(titles.join(QStringLiteral(" | "))));
            if (!snapshot(m_editor, QDir(m_directory).filePath(QStringLiteral("mvx-spellcheck-before.png")))) {
                QCoreApplication::exit(1);
                return;
            }
            const auto& first = flags.first();
            // The first proposal is applied, which sets off a new check; that check's flagsApplied
            // lands in step 1 below.
            if (!spelling.replaceWord(first, first.suggestions.first())) {
                std::fputs("meravox: the replacement was refused\n", stderr);
                QCoreApplication::exit(1);
                return;
            }
            print(QStringLiteral("SPELL after replace: %1").arg(m_editor.text()));
            print(QStringLiteral("SPELL caret: %1").arg(m_editor.textCursor().position()));
            return;
        }
        if (m_step == 1) {
            m_step = 2;
            const bool written
                = snapshot(m_editor, QDir(m_directory).filePath(QStringLiteral("mvx-spellcheck-after.png")));
            QCoreApplication::exit(written ? 0 : 1);
        }
    }

    AmharicTextEditor& m_editor;
    QString m_directory;
    int m_step = 0;
};

} // namespace

namespace SpellcheckRender {

QString sampleText()
{
    return QStringLiteral("ዛሬ አዲስ ሰንጥረዥ አዘጋጀሁ።\nይህ ሰንጠረዥ ብዙ ጥያቄዎችን ይፈጥርል።");
}

int run(int argc, char* argv[], const QString& directory)
{
    // The settings are a copy of the user's (the interface language names the menu's items).
    const ScratchHome scratch(ScratchHome::Settings::usersCopy);
    if (!scratch.isValid()) {
        std::fputs("meravox: could not create a temporary folder\n", stderr);
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());
    InterfaceLanguage::instance().refresh();

    // An empty DIR means QDir::tempPath(). The folder is made if missing, before any event runs.
    const QString folder = directory.isEmpty() ? QDir::tempPath() : directory;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "meravox: could not create %s\n", qPrintable(QDir::toNativeSeparators(folder)));
        return 1;
    }

    AmharicTextEditor editor;
    editor.setAttribute(Qt::WA_DontShowOnScreen);
    editor.resize(560, 200);
    editor.show();
    // Review connects before setText, so it cannot miss the check that the sample sets off.
    Review review(editor, folder);
    editor.setText(sampleText());
    // A checker that cannot load never answers: give up rather than wait for ever.
    QTimer::singleShot(std::chrono::seconds(30), &app, [] {
        std::fputs("meravox: the spell checker did not answer (are its resources installed?)\n", stderr);
        QCoreApplication::exit(1);
    });
    // exec returns the code that Review or the timer passed to QCoreApplication::exit.
    return app.exec();
}

} // namespace SpellcheckRender
