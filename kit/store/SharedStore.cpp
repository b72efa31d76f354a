#include "store/SharedStore.h"

#include "log/Log.h"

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

QString stringOr(const char* key, const QString& fallback)
{
    return store().stringValue(QString::fromLatin1(key)).value_or(fallback);
}

QString k(const char* key)
{
    return QString::fromLatin1(key);
}

SettingsStore& ensureLocal(Resolved& r)
{
    if (!r.local)
        r.local = std::make_unique<SettingsStore>(configFolder() + QStringLiteral("/local.conf"));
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
    auto suite = std::make_unique<SettingsStore>(configFolder() + QStringLiteral("/meravox.conf"));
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
    return store().stringValue(k(Key::uiLanguage)) != QStringLiteral("en");
}

QString text(const QString& english, const QString& amharic)
{
    return interfaceLanguageIsAmharic() ? amharic : english;
}

bool autoCopy()
{
    return store().boolValue(k(Key::autoCopy)).value_or(true);
}

MeravoxTranscriptionQuality transcriptionQuality()
{
    return store().stringValue(k(Key::transcriptionQuality)) == QStringLiteral("fast")
        ? MeravoxTranscriptionQuality::fast
        : MeravoxTranscriptionQuality::best;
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
    return store().stringValue(k(Key::languageMode));
}

void setProcessLanguageMode(std::optional<QString> mode)
{
    QMutexLocker guard(&processLanguageMutex);
    processLanguage = std::move(mode);
}

QStringList languageCodesForCloud()
{
    const auto mode = languageMode();
    if (mode == QStringLiteral("am"))
        return {QStringLiteral("am-ET")};
    if (mode == QStringLiteral("en"))
        return {QStringLiteral("en-US")};
    return {QStringLiteral("am-ET"), QStringLiteral("en-US")};
}

bool englishAllowed()
{
    return languageMode() != QStringLiteral("am");
}

std::optional<QString> quotaTier()
{
    return store().stringValue(k(Key::quotaTier));
}

std::optional<qint64> quotaLimitSeconds()
{
    const auto limit = store().intValue(k(Key::quotaLimitSeconds));
    if (!limit || *limit < 1)
        return std::nullopt;
    return limit;
}

std::optional<QDateTime> quotaUpdatedAt()
{
    return store().dateValue(k(Key::quotaUpdatedAt));
}

std::optional<qint64> quotaRemainingSeconds(const QDateTime& now)
{
    const auto updated = quotaUpdatedAt();
    if (!updated || updated->toLocalTime().date() != now.toLocalTime().date())
        return std::nullopt;
    const auto remaining = store().intValue(k(Key::quotaRemainingSeconds));
    if (!remaining)
        return std::nullopt;
    return std::max<qint64>(*remaining, 0);
}

std::optional<bool> quotaBestAllowed()
{
    return store().boolValue(k(Key::quotaBestAllowed));
}

qint64 quotaCreditSeconds()
{
    const qint64 credit = store().intValue(k(Key::quotaCreditSeconds)).value_or(0);
    return credit < 1 ? 0 : credit;
}

namespace {
void mergeQuota(SettingsStore& s, const std::optional<QString>& tier, std::optional<qint64> limitSeconds,
    std::optional<qint64> remainingSeconds, std::optional<bool> bestAllowed, std::optional<qint64> creditSeconds,
    const QDateTime& now);
} // namespace

void updateQuota(const std::optional<QString>& tier, std::optional<qint64> limitSeconds,
    std::optional<qint64> remainingSeconds, std::optional<bool> bestAllowed, std::optional<qint64> creditSeconds,
    const QDateTime& now)
{
    std::lock_guard guard(quotaLock());
    SettingsStore& s = store();
    s.batch([&] { mergeQuota(s, tier, limitSeconds, remainingSeconds, bestAllowed, creditSeconds, now); });
}

namespace {
void mergeQuota(SettingsStore& s, const std::optional<QString>& tier, std::optional<qint64> limitSeconds,
    std::optional<qint64> remainingSeconds, std::optional<bool> bestAllowed, std::optional<qint64> creditSeconds,
    const QDateTime& now)
{

    const auto previous = s.dateValue(k(Key::quotaUpdatedAt));
    const bool newDay = !previous || previous->toLocalTime().date() != now.toLocalTime().date();
    const bool recent = previous && previous->msecsTo(now) < 60'000;

    const auto storedTier = s.stringValue(k(Key::quotaTier));
    bool samePlan = false;
    if (storedTier && !tier) {
        samePlan = false;
    } else if (storedTier && *tier != *storedTier) {
        samePlan = false;
        s.setString(k(Key::quotaTier), *tier);
    } else if (!storedTier && tier) {
        samePlan = false;
        s.setString(k(Key::quotaTier), *tier);
    } else {
        const qint64 storedLimit = s.intValue(k(Key::quotaLimitSeconds)).value_or(0);
        samePlan = storedLimit < 1 ? !limitSeconds.has_value() : limitSeconds == storedLimit;
        if (tier)
            s.setString(k(Key::quotaTier), *tier);
    }

    if (!limitSeconds || *limitSeconds < 1)
        s.remove(k(Key::quotaLimitSeconds));
    else
        s.setInt(k(Key::quotaLimitSeconds), *limitSeconds);

    if (!remainingSeconds) {
        s.remove(k(Key::quotaRemainingSeconds));
    } else {
        qint64 v = std::max<qint64>(0, *remainingSeconds);
        const auto storedRemaining = s.intValue(k(Key::quotaRemainingSeconds));
        if (samePlan && !newDay && recent && storedRemaining)
            v = std::min(*storedRemaining, v);
        s.setInt(k(Key::quotaRemainingSeconds), v);
    }

    if (bestAllowed)
        s.setBool(k(Key::quotaBestAllowed), *bestAllowed);

    s.setInt(k(Key::quotaCreditSeconds), creditSeconds && *creditSeconds >= 1 ? *creditSeconds : 0);
    s.setDate(k(Key::quotaUpdatedAt), now);
}
} // namespace

QStringList personalDictionary()
{
    return store().stringListValue(k(Key::dictionary)).value_or(QStringList {});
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
        store().setStringList(k(Key::dictionary), list);
        return true;
    });
}

QStringList keptSpellings()
{
    return store().stringListValue(k(Key::spellKeptWords)).value_or(QStringList {});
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
        store().setStringList(k(Key::spellKeptWords), list);
    });
}

void clearKeptSpellings()
{
    store().remove(k(Key::spellKeptWords));
}

QString deviceID()
{
    return store().batch([] {
        const auto stored = store().stringValue(k(Key::deviceID));
        if (stored && !stored->isEmpty())
            return *stored;
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        store().setString(k(Key::deviceID), id);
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
    const auto configured = store().stringValue(k(Key::backendURL));
    if (configured && !configured->trimmed().isEmpty()) {
        const QUrl url(configured->trimmed());
        if (isAcceptableBackendURL(url))
            return url;
        QMutexLocker guard(&logMutex);
        if (lastRejected != *configured) {
            lastRejected = *configured;
            qCWarning(lcMeravox).noquote()
                << QStringLiteral("ignoring %1 \"%2\": only https:// or loopback http:// addresses are accepted")
                       .arg(k(Key::backendURL), Log::redactedUrl(*configured));
        }
    }
    const QUrl fallback(QStringLiteral(MERAVOX_DEFAULT_BACKEND_URL));
    return isAcceptableBackendURL(fallback) ? fallback : QUrl();
}

QString backendAnonKey()
{
    const auto configured = store().stringValue(k(Key::backendAnonKey));
    if (configured && !configured->isEmpty())
        return *configured;
    return QStringLiteral(MERAVOX_DEFAULT_BACKEND_ANON_KEY);
}

LifetimeStats lifetimeStats()
{
    SettingsStore& s = store();
    return {s.intValue(k(Key::lifetimeWords)).value_or(0), s.intValue(k(Key::lifetimeDictations)).value_or(0),
        s.doubleValue(k(Key::lifetimeAudioSeconds)).value_or(0),
        s.doubleValue(k(Key::lifetimeCostSeconds)).value_or(0)};
}

void addLifetimeStats(qint64 words, double audioSeconds, double costSeconds)
{
    store().batch([&] {
        const LifetimeStats now = lifetimeStats();
        SettingsStore& s = store();
        s.setInt(k(Key::lifetimeWords), now.words + std::max<qint64>(words, 0));
        s.setInt(k(Key::lifetimeDictations), now.dictations + 1);
        s.setDouble(k(Key::lifetimeAudioSeconds), now.audioSeconds + std::max(audioSeconds, 0.0));
        s.setDouble(k(Key::lifetimeCostSeconds), now.costSeconds + std::max(costSeconds, 0.0));
    });
}

void seedLifetimeStats(qint64 words, qint64 dictations, double audioSeconds, double costSeconds)
{
    store().batch([&] {
        SettingsStore& s = store();
        if (s.boolValue(k(Key::lifetimeSeeded)).value_or(false))
            return;
        s.setBool(k(Key::lifetimeSeeded), true);
        if (lifetimeStats().dictations < dictations) {
            s.setInt(k(Key::lifetimeWords), words);
            s.setInt(k(Key::lifetimeDictations), dictations);
            s.setDouble(k(Key::lifetimeAudioSeconds), audioSeconds);
            s.setDouble(k(Key::lifetimeCostSeconds), costSeconds);
        }
    });
}

void storeLatestTranscript(const QString& text, bool keepExistingDate, const QDateTime& now)
{
    store().setString(k(Key::latestTranscript), text);
    if (!keepExistingDate)
        store().setDate(k(Key::latestTranscriptDate), now);
}

std::optional<QString> latestTranscript()
{
    return store().stringValue(k(Key::latestTranscript));
}

std::optional<QDateTime> latestTranscriptDate()
{
    return store().dateValue(k(Key::latestTranscriptDate));
}

void clearLatestTranscript()
{
    store().remove(k(Key::latestTranscript));
    store().remove(k(Key::latestTranscriptDate));
}

KeyboardDictationSnapshot keyboardSnapshot(const QDateTime& now)
{
    SettingsStore& s = store();
    KeyboardDictationSnapshot snapshot;
    const double beat = s.doubleValue(k(Key::keyboardHeartbeat)).value_or(0);
    const bool fresh = beat > 0 && secondsSince1970(now) - beat < 8;
    if (fresh) {
        snapshot.status = keyboardDictationStatusFromRaw(stringOr(Key::keyboardStatus, {}))
                              .value_or(KeyboardDictationStatus::unavailable);
        snapshot.message = stringOr(Key::keyboardMessage, {});
        snapshot.isSessionFresh = true;
    } else {
        snapshot.status = KeyboardDictationStatus::unavailable;
        snapshot.message = QStringLiteral("Open Meravox to dictate");
        snapshot.isSessionFresh = false;
    }
    snapshot.command = keyboardDictationCommandFromRaw(stringOr(Key::keyboardCommand, {}));
    snapshot.commandID = s.intValue(k(Key::keyboardCommandID)).value_or(0);
    return snapshot;
}

void heartbeat(const QDateTime& now)
{
    store().setDouble(k(Key::keyboardHeartbeat), secondsSince1970(now));
}

namespace {
void removeMeter()
{
    QFile::remove(meterFilePath());
    store().remove(k(Key::keyboardMeter));
}
} // namespace

void publishKeyboardStatus(KeyboardDictationStatus status, const QString& message)
{
    store().batch([&] {
        SettingsStore& s = store();
        s.setString(k(Key::keyboardStatus), rawValue(status));
        s.setString(k(Key::keyboardMessage), message);
        if (status != KeyboardDictationStatus::recording)
            removeMeter();
        heartbeat();
    });
}

void sendKeyboardCommand(KeyboardDictationCommand command, const QDateTime& now)
{
    store().batch([&] {
        SettingsStore& s = store();
        const qint64 next = std::max(now.toMSecsSinceEpoch(), s.intValue(k(Key::keyboardCommandID)).value_or(0) + 1);
        s.setString(k(Key::keyboardCommand), rawValue(command));
        s.setInt(k(Key::keyboardCommandID), next);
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
        SettingsStore& s = store();
        s.setString(k(Key::keyboardStatus), rawValue(KeyboardDictationStatus::unavailable));
        s.setString(k(Key::keyboardMessage), message);
        removeMeter();
        s.remove(k(Key::keyboardHeartbeat));
    });
}

QString keyboardInterruptionMessage()
{
    return QCoreApplication::translate("SharedStore", "Stopped — recording saved in Meravox");
}

} // namespace SharedStore
