#include "kit/store/SharedStore.h"

#include "kit/log/Log.h"
#include "kit/store/SettingsNotifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#ifndef MERAVOX_DEFAULT_BACKEND_URL
#define MERAVOX_DEFAULT_BACKEND_URL ""
#endif
#ifndef MERAVOX_DEFAULT_BACKEND_ANON_KEY
#define MERAVOX_DEFAULT_BACKEND_ANON_KEY ""
#endif

namespace SharedStore {

namespace {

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

// Serialises quota merges; the store's own lock only covers single reads and writes.
std::mutex& quotaLock()
{
    static std::mutex m;
    return m;
}

QString configFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/meravox");
}

double secondsSince1970(const QDateTime& d)
{
    return static_cast<double>(d.toMSecsSinceEpoch()) / 1000.0;
}

void announce(const QString& key)
{
    emit SettingsNotifier::instance().changed(key);
}

std::unique_ptr<SettingsStore> openStore(const QString& fileName)
{
    auto opened = std::make_unique<SettingsStore>(configFolder() + QLatin1Char('/') + fileName);
    opened->setChangeListener(announce);
    return opened;
}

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
    if (r.active)
        return *r.active;
    auto suite = openStore(QStringLiteral("meravox.conf"));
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

std::optional<QString> languageMode()
{
    {
        QMutexLocker guard(&processLanguageMutex);
        if (processLanguage)
            return processLanguage;
    }
    return store().stringValue(Key::languageMode.key());
}

void setProcessLanguageMode(std::optional<QString> mode)
{
    QMutexLocker guard(&processLanguageMutex);
    processLanguage = std::move(mode);
}

DictationLanguage dictationLanguage()
{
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

std::optional<QString> quotaTier()
{
    return value(Key::quotaTier);
}

std::optional<qint64> quotaLimitSeconds()
{
    const auto limit = value(Key::quotaLimitSeconds);
    if (!limit || *limit < 1)
        return std::nullopt;
    return limit;
}

std::optional<QDateTime> quotaUpdatedAt()
{
    return value(Key::quotaUpdatedAt);
}

std::optional<qint64> quotaRemainingSeconds(const QDateTime& now)
{
    const auto updated = quotaUpdatedAt();
    if (!updated || updated->toLocalTime().date() != now.toLocalTime().date())
        return std::nullopt;
    const auto remaining = value(Key::quotaRemainingSeconds);
    if (!remaining)
        return std::nullopt;
    return std::max<qint64>(*remaining, 0);
}

std::optional<bool> quotaBestAllowed()
{
    return value(Key::quotaBestAllowed);
}

qint64 quotaCreditSeconds()
{
    const qint64 credit = value(Key::quotaCreditSeconds);
    return credit < 1 ? 0 : credit;
}

namespace {
void mergeQuota(const std::optional<QString>& tier, std::optional<qint64> limitSeconds,
    std::optional<qint64> remainingSeconds, std::optional<bool> bestAllowed, std::optional<qint64> creditSeconds,
    const QDateTime& now);
} // namespace

void updateQuota(const std::optional<QString>& tier, std::optional<qint64> limitSeconds,
    std::optional<qint64> remainingSeconds, std::optional<bool> bestAllowed, std::optional<qint64> creditSeconds,
    const QDateTime& now)
{
    std::lock_guard guard(quotaLock());
    store().batch([&] { mergeQuota(tier, limitSeconds, remainingSeconds, bestAllowed, creditSeconds, now); });
}

namespace {
void mergeQuota(const std::optional<QString>& tier, std::optional<qint64> limitSeconds,
    std::optional<qint64> remainingSeconds, std::optional<bool> bestAllowed, std::optional<qint64> creditSeconds,
    const QDateTime& now)
{

    const auto previous = value(Key::quotaUpdatedAt);
    const bool newDay = !previous || previous->toLocalTime().date() != now.toLocalTime().date();
    const bool recent = previous && previous->msecsTo(now) < 60'000;

    const auto storedTier = value(Key::quotaTier);
    bool samePlan = false;
    if (storedTier && !tier) {
        samePlan = false;
    } else if (storedTier && *tier != *storedTier) {
        samePlan = false;
        setValue(Key::quotaTier, *tier);
    } else if (!storedTier && tier) {
        samePlan = false;
        setValue(Key::quotaTier, *tier);
    } else {
        const qint64 storedLimit = value(Key::quotaLimitSeconds).value_or(0);
        samePlan = storedLimit < 1 ? !limitSeconds.has_value() : limitSeconds == storedLimit;
        if (tier)
            setValue(Key::quotaTier, *tier);
    }

    if (!limitSeconds || *limitSeconds < 1)
        remove(Key::quotaLimitSeconds);
    else
        setValue(Key::quotaLimitSeconds, *limitSeconds);

    if (!remainingSeconds) {
        remove(Key::quotaRemainingSeconds);
    } else {
        qint64 v = std::max<qint64>(0, *remainingSeconds);
        const auto storedRemaining = value(Key::quotaRemainingSeconds);
        if (samePlan && !newDay && recent && storedRemaining)
            v = std::min(*storedRemaining, v);
        setValue(Key::quotaRemainingSeconds, v);
    }

    if (bestAllowed)
        setValue(Key::quotaBestAllowed, *bestAllowed);

    setValue(Key::quotaCreditSeconds, creditSeconds && *creditSeconds >= 1 ? *creditSeconds : 0);
    setValue(Key::quotaUpdatedAt, now);
}
} // namespace

QStringList personalDictionary()
{
    return value(Key::dictionary);
}

bool addToPersonalDictionary(const QString& word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QLocale locale = QLocale::system();
    const QString folded = locale.toLower(trimmed);
    return store().batch([&] {
        QStringList list = personalDictionary();
        for (const QString& entry : list)
            if (locale.toLower(entry) == folded)
                return false;
        list.append(trimmed);
        setValue(Key::dictionary, list);
        return true;
    });
}

QStringList keptSpellings()
{
    return value(Key::spellKeptWords);
}

void keepSpelling(const QString& word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return;
    store().batch([&] {
        QStringList list = keptSpellings();
        if (list.contains(trimmed))
            return;
        list.append(trimmed);
        setValue(Key::spellKeptWords, list);
    });
}

void clearKeptSpellings()
{
    remove(Key::spellKeptWords);
}

QString deviceID()
{
    return store().batch([] {
        const auto stored = value(Key::deviceID);
        if (stored && !stored->isEmpty())
            return *stored;
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        setValue(Key::deviceID, id);
        return id;
    });
}

bool isAcceptableBackendURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QStringLiteral("localhost") || host == QStringLiteral("::1"))
        return true;
    const QStringList octets = host.split(QLatin1Char('.'));
    if (octets.size() != 4 || octets.first() != QStringLiteral("127"))
        return false;
    return std::all_of(octets.begin(), octets.end(), [](const QString& o) {
        bool ok = false;
        const int n = o.toInt(&ok);
        return ok && n >= 0 && n <= 255;
    });
}

QUrl backendURL()
{
    static QMutex logMutex;
    static QString lastRejected;
    const QString configured = value(Key::backendURL);
    if (!configured.trimmed().isEmpty()) {
        const QUrl url(configured.trimmed());
        if (isAcceptableBackendURL(url))
            return url;
        QMutexLocker guard(&logMutex);
        if (lastRejected != configured) {
            lastRejected = configured;
            qCWarning(lcMeravox).noquote()
                << QStringLiteral("ignoring %1 \"%2\": only https:// or loopback http:// addresses are accepted")
                       .arg(Key::backendURL.key(), Log::redactedUrl(configured));
        }
    }
    const QUrl fallback(QStringLiteral(MERAVOX_DEFAULT_BACKEND_URL));
    return isAcceptableBackendURL(fallback) ? fallback : QUrl();
}

QString backendAnonKey()
{
    if (const QString configured = value(Key::backendAnonKey); !configured.isEmpty())
        return configured;
    return QStringLiteral(MERAVOX_DEFAULT_BACKEND_ANON_KEY);
}

LifetimeStats lifetimeStats()
{
    return {value(Key::lifetimeWords), value(Key::lifetimeDictations), value(Key::lifetimeAudioSeconds),
        value(Key::lifetimeCostSeconds)};
}

void addLifetimeStats(qint64 words, double audioSeconds, double costSeconds)
{
    store().batch([&] {
        const LifetimeStats now = lifetimeStats();
        setValue(Key::lifetimeWords, now.words + std::max<qint64>(words, 0));
        setValue(Key::lifetimeDictations, now.dictations + 1);
        setValue(Key::lifetimeAudioSeconds, now.audioSeconds + std::max(audioSeconds, 0.0));
        setValue(Key::lifetimeCostSeconds, now.costSeconds + std::max(costSeconds, 0.0));
    });
}

void seedLifetimeStats(qint64 words, qint64 dictations, double audioSeconds, double costSeconds)
{
    store().batch([&] {
        if (value(Key::lifetimeSeeded))
            return;
        setValue(Key::lifetimeSeeded, true);
        if (lifetimeStats().dictations < dictations) {
            setValue(Key::lifetimeWords, words);
            setValue(Key::lifetimeDictations, dictations);
            setValue(Key::lifetimeAudioSeconds, audioSeconds);
            setValue(Key::lifetimeCostSeconds, costSeconds);
        }
    });
}

void storeLatestTranscript(const QString& text, bool keepExistingDate, const QDateTime& now)
{
    setValue(Key::latestTranscript, text);
    if (!keepExistingDate)
        setValue(Key::latestTranscriptDate, now);
}

std::optional<QString> latestTranscript()
{
    return value(Key::latestTranscript);
}

std::optional<QDateTime> latestTranscriptDate()
{
    return value(Key::latestTranscriptDate);
}

void clearLatestTranscript()
{
    remove(Key::latestTranscript);
    remove(Key::latestTranscriptDate);
}

KeyboardDictationSnapshot keyboardSnapshot(const QDateTime& now)
{
    KeyboardDictationSnapshot snapshot;
    const double beat = value(Key::keyboardHeartbeat);
    const bool fresh = beat > 0 && secondsSince1970(now) - beat < 8;
    if (fresh) {
        snapshot.status
            = keyboardDictationStatusFromRaw(value(Key::keyboardStatus)).value_or(KeyboardDictationStatus::unavailable);
        snapshot.message = value(Key::keyboardMessage);
        snapshot.isSessionFresh = true;
    } else {
        snapshot.status = KeyboardDictationStatus::unavailable;
        snapshot.message = QStringLiteral("Open Meravox to dictate");
        snapshot.isSessionFresh = false;
    }
    snapshot.command = keyboardDictationCommandFromRaw(value(Key::keyboardCommand));
    snapshot.commandID = value(Key::keyboardCommandID);
    return snapshot;
}

void heartbeat(const QDateTime& now)
{
    setValue(Key::keyboardHeartbeat, secondsSince1970(now));
}

namespace {
void removeMeter()
{
    QFile::remove(meterFilePath());
    remove(Key::keyboardMeter);
}
} // namespace

void publishKeyboardStatus(KeyboardDictationStatus status, const QString& message)
{
    store().batch([&] {
        setValue(Key::keyboardStatus, rawValue(status));
        setValue(Key::keyboardMessage, message);
        if (status != KeyboardDictationStatus::recording)
            removeMeter();
        heartbeat();
    });
}

void sendKeyboardCommand(KeyboardDictationCommand command, const QDateTime& now)
{
    store().batch([&] {
        const qint64 next = std::max(now.toMSecsSinceEpoch(), value(Key::keyboardCommandID) + 1);
        setValue(Key::keyboardCommand, rawValue(command));
        setValue(Key::keyboardCommandID, next);
    });
}

QString meterFilePath()
{
    return sharedFolder() + QLatin1Char('/') + QLatin1String(meterFileName);
}

bool writeMeter(float level, const QList<float>& bands)
{
    const float clamped = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
    QByteArray bytes;
    bytes.resize((bands.size() + 1) * qsizetype(sizeof(float)));
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian(clamped, out);
    for (qsizetype i = 0; i < bands.size(); ++i)
        qToLittleEndian(bands[i], out + (i + 1) * sizeof(float));
    QSaveFile file(meterFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

MeterReading readMeter()
{
    QFile file(meterFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < qsizetype(sizeof(float)))
        return {};
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    MeterReading reading;
    reading.level = qFromLittleEndian<float>(in);
    const qsizetype count = bytes.size() / qsizetype(sizeof(float));
    for (qsizetype i = 1; i < count; ++i)
        reading.bands.append(qFromLittleEndian<float>(in + i * sizeof(float)));
    return reading;
}

void clearKeyboard(const QString& message)
{
    store().batch([&] {
        setValue(Key::keyboardStatus, rawValue(KeyboardDictationStatus::unavailable));
        setValue(Key::keyboardMessage, message);
        removeMeter();
        remove(Key::keyboardHeartbeat);
    });
}

QString keyboardInterruptionMessage()
{
    return QCoreApplication::translate("SharedStore", "Stopped — recording saved in Meravox");
}

} // namespace SharedStore
