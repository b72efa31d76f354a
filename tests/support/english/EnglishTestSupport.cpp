/*
 * Builds English speech fixtures and model folders for tests. speak() turns text into 16 kHz mono
 * float samples through espeak-ng and sox, writing scratch files under the test home so release()
 * removes them; linkSystemModel() assembles a model folder of symbolic links to the system files;
 * words() normalises transcripts for comparison.
 */
#include "EnglishTestSupport.h"

#include "ExternalTool.h"
#include "TestHome.h"
#include "kit/store/SharedStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstring>

namespace EnglishTestSupport {

std::vector<float> speak(const QString& text)
{
    // A fresh UUID per call so several phrases in one test never overwrite each other's files.
    const QString base = TestHome::path() + QStringLiteral("/speech-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString wav = base + QStringLiteral(".wav");
    const QString raw = base + QStringLiteral(".f32");
    EXPECT_TRUE(espeakSpeech(wav, text));
    // sox resamples espeak's rate to 16 kHz and writes headerless 32-bit floats in native byte
    // order, which the memcpy below reads directly.
    mustRun(QStringLiteral("sox"),
        {wav, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"), QStringLiteral("16000"),
            QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"), QStringLiteral("32"),
            QStringLiteral("-c"), QStringLiteral("1"), raw});
    QFile file(raw);
    // Returns no samples if conversion failed; the expectations above have already recorded why.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Integer division drops any trailing bytes that do not make a whole float.
    std::vector<float> samples(static_cast<size_t>(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

QString linkSystemModel(const QString& localeFolder)
{
    const QString system = EnglishModelCatalog::defaultSystemModelFolder();
    const QString folder = SharedStore::sharedFolder() + QStringLiteral("/models/") + localeFolder;
    QDir().mkpath(folder + QStringLiteral("/acoustic"));
    const QDir am(system + QStringLiteral("/en-us"));
    for (const QString& name : am.entryList(QDir::Files))
        QFile::link(am.filePath(name), folder + QStringLiteral("/acoustic/") + name);
    QFile::link(system + QStringLiteral("/en-us.lm.bin"), folder + QStringLiteral("/english.lm.bin"));
    QFile::link(system + QStringLiteral("/cmudict-en-us.dict"), folder + QStringLiteral("/english.dict"));
    return folder;
}

QStringList words(const QString& text)
{
    // Anything but lower-case letters and apostrophes separates words, so "Don't stop, OK?" gives
    // don't, stop, ok.
    static const QRegularExpression separators(QStringLiteral("[^a-z']+"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

} // namespace EnglishTestSupport
