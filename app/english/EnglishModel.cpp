/*
 * Finds the parts of an on-device English model in a folder and checks that the files the
 * recogniser needs exist and are not empty.
 */
#include "app/english/EnglishModel.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool nonEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

QString firstFile(const QDir& dir, const QStringList& patterns, bool skipPhoneModels)
{
    for (const QString& pattern : patterns) {
        // Patterns are tried in order, so a *.lm.bin wins over any *.lm. Within one pattern names
        // are sorted, so the alphabetically first match wins.
        const QStringList names = dir.entryList({pattern}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& name : names) {
            // Names containing "-phone" are skipped only when the caller asks, which is for the
            // language model.
            if (skipPhoneModels && name.contains(QLatin1String("-phone")))
                continue;
            return dir.filePath(name);
        }
    }
    return {};
}

QString acousticFolder(const QDir& dir)
{
    // The folder itself wins. Otherwise the first subfolder in name order that holds mdef is used,
    // and the result is empty when none does.
    if (QFileInfo::exists(dir.filePath(QStringLiteral("mdef"))))
        return dir.path();
    const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& sub : subs)
        if (QFileInfo::exists(dir.filePath(sub + QStringLiteral("/mdef"))))
            return dir.filePath(sub);
    return {};
}

} // namespace

bool EnglishModel::isInstalled() const
{
    // An empty acoustic path means no mdef was found anywhere.
    if (acousticModel.isEmpty() || !nonEmptyFile(languageModel) || !nonEmptyFile(dictionary))
        return false;
    const QDir am(acousticModel);
    for (const char* name : {"mdef", "means", "variances", "transition_matrices", "feat.params"})
        if (!nonEmptyFile(am.filePath(QLatin1String(name))))
            return false;
    // Either weights file suffices; a model needs only one of the two.
    return nonEmptyFile(am.filePath(QStringLiteral("sendump")))
        || nonEmptyFile(am.filePath(QStringLiteral("mixture_weights")));
}

EnglishModel EnglishModel::inFolder(const QString& locale, const QString& folder)
{
    const QDir dir(folder);
    EnglishModel model;
    model.locale = locale;
    model.folder = folder;
    model.acousticModel = acousticFolder(dir);
    model.languageModel
        = firstFile(dir, {QStringLiteral("*.lm.bin"), QStringLiteral("*.lm"), QStringLiteral("*.lm.dmp")}, true);
    model.dictionary = firstFile(dir, {QStringLiteral("*.dict")}, false);
    return model;
}
