/*
 * Lists the English locales that have or can have an on-device model and picks a model folder per
 * locale. Folder names are normalised into BCP-47 identifiers, and user folders are searched
 * before the packaged en-US folder.
 */
#include "app/english/EnglishModelCatalog.h"

#include "kit/store/SharedStore.h"

#include <QDir>

namespace {
const QString usEnglish = QStringLiteral("en-US");

// Compares only language and territory, so a script or other parts of the name make no difference.
bool sameLocale(const QString& a, const QString& b)
{
    const QLocale la(a), lb(b);
    return la.language() == lb.language() && la.territory() == lb.territory();
}
} // namespace

EnglishModelCatalog::EnglishModelCatalog(QString systemModelFolder, QString userModelsFolder)
    : m_systemFolder(std::move(systemModelFolder))
    , m_userFolder(std::move(userModelsFolder))
{
}

QString EnglishModelCatalog::defaultSystemModelFolder()
{
    // The base path comes from a build-time definition.
    return QStringLiteral(MERAVOX_POCKETSPHINX_MODEL_DIR "/en-us");
}

QString EnglishModelCatalog::userModelsFolder() const
{
    return m_userFolder.isEmpty() ? SharedStore::sharedFolder() + QStringLiteral("/models") : m_userFolder;
}

QString EnglishModelCatalog::englishIdentifier(const QString& name)
{
    // Example: " en-gb " becomes "en_gb", then "en_GB", which QLocale names en_GB and this returns
    // as "en-GB". A name with no separator is lowercased whole.
    QString normalized = name.trimmed();
    normalized.replace(QLatin1Char('-'), QLatin1Char('_'));
    const qsizetype sep = normalized.indexOf(QLatin1Char('_'));
    if (sep > 0)
        normalized = normalized.left(sep).toLower() + normalized.mid(sep).toUpper();
    else
        normalized = normalized.toLower();
    const QLocale locale(normalized);
    // Both must hold: QLocale reads the language as English, and the text itself starts with "en".
    if (locale.language() != QLocale::English || !normalized.startsWith(QLatin1String("en")))
        return {};
    return locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QStringList EnglishModelCatalog::supportedLocales() const
{
    // en-US is listed first, whether or not any model for it exists.
    QStringList locales {usEnglish};
    const QDir dir(userModelsFolder());
    // Folders whose names are not English locales are skipped, and names that normalise alike,
    // such as en_GB and en-gb, appear once.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString id = englishIdentifier(name);
        if (!id.isEmpty() && !locales.contains(id))
            locales.append(id);
    }
    return locales;
}

std::optional<QString> EnglishModelCatalog::supportedLocale(const QLocale& equivalentTo) const
{
    const QString wanted = equivalentTo.name();
    for (const QString& id : supportedLocales())
        if (sameLocale(id, wanted))
            return id;
    return std::nullopt;
}

std::optional<EnglishModel> EnglishModelCatalog::model(const QString& locale) const
{
    const QString id = englishIdentifier(locale);
    if (id.isEmpty())
        return std::nullopt;
    QList<EnglishModel> candidates;
    const QDir dir(userModelsFolder());
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (englishIdentifier(name) == id)
            candidates.append(EnglishModel::inFolder(id, dir.filePath(name)));
    // The packaged folder is the last en-US candidate, so a complete user folder takes precedence
    // over it.
    if (id == usEnglish)
        candidates.append(EnglishModel::inFolder(id, m_systemFolder));
    if (candidates.isEmpty())
        return std::nullopt;
    for (const EnglishModel& m : candidates)
        if (m.isInstalled())
            return m;
    // With no complete candidate the first one is returned as it is; isInstalled on it reports
    // false.
    return candidates.first();
}
