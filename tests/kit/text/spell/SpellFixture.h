/*
 * Builds a throwaway resource folder from in-memory tables, so tests can load a spell checker with
 * words they choose. A test fills the public vectors, then write() turns them into the files the
 * loader reads, inside the fixture's own temporary folder; load() writes and loads in one step.
 * Calling write() again rewrites every file, so a test can change the vectors and reload.
 */
#pragma once

#include "kit/text/spell/AmharicSpellChecker.h"
#include "kit/text/spell/AttestedForms.h"
#include "kit/text/spell/Bloom.h"
#include "kit/text/spell/Ethiopic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// A hand-made resource folder: reviewed words with weights, lexicon lines, attested words and,
// when `forms` is not empty, the table of proposable attested forms (whose words are attested too).
struct SpellFixture {
    std::vector<std::pair<QString, qint64>> reviewed;
    std::vector<std::pair<QString, QString>> lexicon; // word, tag
    QStringList attested;
    std::vector<std::pair<QString, int>> forms; // form, frequency proxy (0–255)

    // Keys each form by the AttestedForms fingerprint of its scalar values, with the proxy
    // narrowed to one byte.
    static QByteArray formsFile(const std::vector<std::pair<QString, int>>& forms)
    {
        std::vector<std::pair<std::uint32_t, std::uint8_t>> entries;
        entries.reserve(forms.size());
        for (const auto& [form, proxy] : forms)
            entries.emplace_back(AttestedForms::fingerprint(Ethiopic::scalars(form)), std::uint8_t(proxy));
        return AttestedForms::fromEntries(std::move(entries)).serialized();
    }

    // Owns the folder; the folder and every file written into it are removed when the fixture is
    // destroyed.
    QTemporaryDir dir;

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // An ASSERT in a helper ends only this function, not the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray bloomFile(const QStringList& words)
    {
        Bloom bloom;
        // 4096 bits need exactly 4096 / 8 = 512 bytes, the size of the bits below.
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
        QStringList all = attested;
        for (const auto& [form, proxy] : forms)
            all.append(form);
        writeFile(dir.filePath(QStringLiteral("am_attested.bloom")), bloomFile(all));
        if (!forms.empty())
            writeFile(dir.filePath(QStringLiteral("am_forms.bin")), formsFile(forms));
        else
            QFile::remove(dir.filePath(QStringLiteral("am_forms.bin"))); // a reload without the table
        return dir.path();
    }

    std::shared_ptr<const AmharicSpellChecker> load()
    {
        auto result = AmharicSpellChecker::load(write());
        EXPECT_TRUE(result.ok()) << qPrintable(result.ok() ? QString() : result.error().description());
        return result.ok() ? result.value() : nullptr;
    }
};
