#pragma once

#include "text/spell/AmharicSpellChecker.h"
#include "text/spell/Bloom.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// A hand-made resource folder: reviewed words with weights, lexicon lines and attested words.
struct SpellFixture {
    std::vector<std::pair<QString, qint64>> reviewed;
    std::vector<std::pair<QString, QString>> lexicon; // word, tag
    QStringList attested;

    QTemporaryDir dir;

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray bloomFile(const QStringList& words)
    {
        Bloom bloom;
        bloom.m = 4096;
        bloom.k = 4;
        bloom.bits = QByteArray(512, '\0');
        for (const QString& w : words)
            bloom.add(w);
        return bloom.serialized();
    }

    QString write()
    {
        QByteArray reviewedText;
        for (const auto& [word, weight] : reviewed)
            reviewedText += word.toUtf8() + "\tx\t" + QByteArray::number(weight) + '\n';
        QByteArray lexiconText;
        for (const auto& [word, tag] : lexicon)
            lexiconText += word.toUtf8() + '\t' + tag.toUtf8() + '\n';
        writeFile(dir.filePath(QStringLiteral("am_reviewed.tsv")), reviewedText);
        writeFile(dir.filePath(QStringLiteral("am_lexicon.tsv")), lexiconText);
        writeFile(dir.filePath(QStringLiteral("am_attested.bloom")), bloomFile(attested));
        return dir.path();
    }

    std::shared_ptr<const AmharicSpellChecker> load()
    {
        auto result = AmharicSpellChecker::load(write());
        EXPECT_TRUE(result.ok()) << qPrintable(result.ok() ? QString() : result.error().description());
        return result.ok() ? result.value() : nullptr;
    }
};
