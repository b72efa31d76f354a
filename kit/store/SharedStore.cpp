/*
 * Resolves the shared and local settings stores and the shared data folder once per process, under
 * one mutex, and wires each store to announce changes through SettingsNotifier. store() opens
 * meravox.conf and, if that file cannot be used, falls back to local.conf for the whole run;
 * storeFor routes a key by its scope. The remaining functions read particular settings through the
 * typed table, and the dictation language can be overridden for one process.
 */
#include "kit/store/SharedStore.h"

#include "kit/log/Log.h"
#include "kit/store/SettingsNotifier.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

#include <memory>

namespace SharedStore {

namespace {

// active is the store that store() hands out: store itself, or local when the shared file was
// unusable. folder stays empty until sharedFolder resolves it.
struct Resolved {
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SettingsStore> local;
    SettingsStore* active = nullptr;
    QString folder;
};

QMutex& resolveMutex()
{
    static QMutex m;
    return m;
}

Resolved& resolved()
{
    static Resolved r;
    return r;
}

// Falls back to ~/.config when Qt reports no config location.
QString configFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/meravox");
}

void announce(const QString& key)
{
    emit SettingsNotifier::instance().changed(key);
}

// Every opened store forwards its change reports to the notifier, so watchers hear this process's
// writes and other processes' rewrites alike.
std::unique_ptr<SettingsStore> openStore(const QString& fileName)
{
    auto opened = std::make_unique<SettingsStore>(configFolder() + QLatin1Char('/') + fileName);
    opened->setChangeListener(announce);
    return opened;
}

// The caller must hold resolveMutex; local.conf is opened once and shared by localStore and the
// fallback in store().
SettingsStore& ensureLocal(Resolved& r)
{
    if (!r.local)
        r.local = openStore(QStringLiteral("local.conf"));
    return *r.local;
}

} // namespace

SettingsStore& localStore()
{
    QMutexLocker guard(&resolveMutex());
    return ensureLocal(resolved());
}

SettingsStore& store()
{
    QMutexLocker guard(&resolveMutex());
    Resolved& r = resolved();
    // active is cached, fallback included, so the shared file is tried only once per run unless
    // resetForTesting clears it.
    if (r.active)
        return *r.active;
    auto suite = openStore(QStringLiteral("meravox.conf"));
    // On fallback the unusable store is destroyed on return, and shared keys live in local.conf
    // for this run.
    if (suite->isUsable()) {
        r.store = std::move(suite);
        r.active = r.store.get();
    } else {
        qCWarning(lcMeravox).noquote() << "shared settings unavailable at" << suite->filePath()
                                       << "- using the local settings for this run";
        r.active = &ensureLocal(r);
    }
    return *r.active;
}

SettingsStore& storeFor(SettingsScope scope)
{
    return scope == SettingsScope::local ? localStore() : store();
}

QString sharedFolder()
{
    QMutexLocker guard(&resolveMutex());
    Resolved& r = resolved();
    if (!r.folder.isEmpty())
        return r.folder;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString folder = base.isEmpty() ? QString() : base + QStringLiteral("/meravox");
    // If the data location is unknown or cannot be created, a Meravox folder in the temp directory
    // is used instead.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        folder = QDir::tempPath() + QStringLiteral("/Meravox");
        QDir().mkpath(folder);
    }
    r.folder = folder;
    return r.folder;
}

void resetForTesting()
{
    QMutexLocker guard(&resolveMutex());
    Resolved& r = resolved();
    // The stores are destroyed here, so references handed out before the reset must not be used
    // afterwards.
    r.active = nullptr;
    r.store.reset();
    r.local.reset();
    r.folder.clear();
}

bool interfaceLanguageIsAmharic()
{
    return value(Key::uiLanguage) != QStringLiteral("en");
}

QString text(const QString& english, const QString& amharic)
{
    return interfaceLanguageIsAmharic() ? amharic : english;
}

bool autoCopy()
{
    return value(Key::autoCopy);
}

MeravoxTranscriptionQuality transcriptionQuality()
{
    return value(Key::transcriptionQuality);
}

namespace {
QMutex processLanguageMutex;
std::optional<QString> processLanguage;
} // namespace

// The override wins without touching the store; the lock is released before the store is read.
std::optional<QString> languageMode()
{
    {
        QMutexLocker guard(&processLanguageMutex);
        if (processLanguage)
            return processLanguage;
    }
    // Reads the raw text rather than the typed value, so an absent key gives nothing and
    // dictationLanguage supplies the default.
    return store().stringValue(Key::languageMode.key());
}

void setProcessLanguageMode(std::optional<QString> mode)
{
    QMutexLocker guard(&processLanguageMutex);
    processLanguage = std::move(mode);
}

DictationLanguage dictationLanguage()
{
    // Text that dictationLanguageFromRaw rejects falls back to the key's default, the same as an
    // absent value.
    if (const auto mode = languageMode())
        return dictationLanguageFromRaw(*mode).value_or(Key::languageMode.defaultValue);
    return Key::languageMode.defaultValue;
}

QStringList languageCodesForCloud()
{
    return cloudLanguageCodes(dictationLanguage());
}

bool englishAllowed()
{
    return dictationLanguage() != DictationLanguage::amharic;
}

} // namespace SharedStore
