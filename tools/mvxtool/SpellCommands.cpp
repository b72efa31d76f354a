// Checking the Amharic spelling of a file from a terminal, with the shipped resources and the
// user's known words (personal dictionary, kept spellings, learned corrections).
#include "MvxCommand.h"
#include "kit/text/spell/AmharicSpellChecker.h"
#include "kit/text/spell/KnownWords.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace {

// Serialises a one-element array and strips the brackets, leaving a JSON-escaped quoted string:
// a"b becomes "a\"b".
QByteArray jsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

int spell(const QStringList& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: mvxtool spell FILE   (- reads standard input)\n");
        return 2;
    }
    QFile file(args[0]);
    const bool opened
        = args[0] == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        std::fprintf(stderr, "mvxtool: cannot read %s: %s\n", qPrintable(args[0]), qPrintable(file.errorString()));
        return 1;
    }
    // The input is decoded as UTF-8.
    const QString text = QString::fromUtf8(file.readAll());

    // A one-shot command: loading in the foreground is what the user is waiting for anyway.
    const QString dir = SpellResources::directory();
    if (dir.isEmpty()) {
        std::fprintf(stderr, "mvxtool: the spelling resources (share/meravox/spell) are not installed\n");
        return 1;
    }
    const auto checker = AmharicSpellChecker::load(dir);
    if (!checker) {
        std::fprintf(stderr, "mvxtool: %s\n", qPrintable(checker.error().description()));
        return 1;
    }

    // One JSON object per flag, one per line, in the order check returns them. The user's known
    // words are read fresh on each run.
    for (const AmharicSpellChecker::Flag& flag : (*checker)->check(text, KnownWords::read())) {
        QByteArray line = "{\"location\":" + QByteArray::number(flag.location) + ",\"length\":"
            + QByteArray::number(flag.length) + ",\"word\":" + jsonString(flag.word) + ",\"suggestions\":[";
        for (qsizetype i = 0; i < flag.suggestions.size(); ++i)
            line += (i > 0 ? "," : "") + jsonString(flag.suggestions[i]);
        line += "]}\n";
        // Written with an explicit length rather than as a C string. Status 0 means the check ran,
        // whether or not anything was flagged.
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    }
    return 0;
}

const MvxCommandRegistration spellCommand {
    {QStringLiteral("spell"), QStringLiteral("FILE  print the misspelt Amharic words of FILE as JSON lines"), spell}};

} // namespace
