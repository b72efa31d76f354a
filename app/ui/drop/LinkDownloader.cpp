#include "app/ui/drop/LinkDownloader.h"

#include "app/core/FileJobs.h"
#include "app/ui/drop/PromiseBatch.h"
#include "cloud/Backend.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

struct LinkDownloader::Batch {
    PromiseBatch promises;
    QString destination;
    QList<QPointer<QNetworkReply>> inFlight;
    // Names taken by files still downloading, so two links of the same name do not collide.
    QSet<QString> reservedNames;
};

namespace {

// A name from a link or a server, if it is safe to create in our folder: no path, no hidden file.
QString safeFileName(QString name)
{
    name = name.trimmed();
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\'))
        return {};
    const bool control
        = std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (control || name.toUtf8().size() > 255)
        return {};
    return name;
}

// The file name of a Content-Disposition header; the RFC 5987 form wins over the plain one.
QString dispositionFileName(const QByteArray& header)
{
    QString plain;
    QString extended;
    for (const QByteArray& rawPart : header.split(';')) {
        const QByteArray part = rawPart.trimmed();
        const qsizetype equals = part.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = part.left(equals).trimmed().toLower();
        QByteArray value = part.mid(equals + 1).trimmed();
        if (key == "filename*") {
            // charset'language'percent-encoded
            const qsizetype quote = value.indexOf('\'', value.indexOf('\'') + 1);
            if (value.toLower().startsWith("utf-8'") && quote > 0)
                extended = QUrl::fromPercentEncoding(value.mid(quote + 1));
        } else if (key == "filename") {
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2).replace("\\\"", "\"");
            plain = QString::fromUtf8(value);
        }
    }
    return !extended.isEmpty() ? extended : plain;
}

// The name a link promises: its last path segment, else its host.
QString promisedName(const QUrl& url)
{
    const QString name = safeFileName(url.fileName());
    if (!name.isEmpty())
        return name;
    return url.host().isEmpty() ? QStringLiteral("download") : url.host();
}

QString uniqueName(const QDir& folder, const QSet<QString>& reserved, const QString& name)
{
    const auto taken
        = [&](const QString& candidate) { return reserved.contains(candidate) || folder.exists(candidate); };
    if (!taken(name))
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix);
        if (!taken(candidate))
            return candidate;
    }
}

void removeFolderIfEmpty(const QString& path)
{
    QDir folder(path);
    if (folder.exists() && folder.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        folder.rmdir(path);
}

bool isSuccess(const QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

} // namespace

LinkDownloader::LinkDownloader(QObject* parent)
    : QObject(parent)
{
}

LinkDownloader::~LinkDownloader()
{
    // Nobody is left to hand the files to: abandon what is still arriving.
    for (const std::weak_ptr<Batch>& weak : m_batches) {
        const std::shared_ptr<Batch> batch = weak.lock();
        if (!batch)
            continue;
        const std::optional<PromiseBatch::Outcome> outcome = batch->promises.finish(false);
        if (!outcome)
            continue;
        for (const QPointer<QNetworkReply>& reply : QList(batch->inFlight))
            if (reply)
                reply->abort();
        for (const QUrl& url : outcome->urls)
            QFile::remove(url.toLocalFile());
        removeFolderIfEmpty(batch->destination);
    }
}

bool LinkDownloader::isLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool LinkDownloader::isMediaContentType(const QString& contentType)
{
    const QString type = contentType.section(u';', 0, 0).trimmed().toLower();
    return type.isEmpty() || type.startsWith(QLatin1String("audio/")) || type.startsWith(QLatin1String("video/"))
        || type == QLatin1String("application/ogg") || type == QLatin1String("application/octet-stream");
}

void LinkDownloader::discard(const QList<QUrl>& files)
{
    const QString temporary = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).absolutePath();
    QSet<QString> folders;
    for (const QUrl& url : files) {
        // Only what a download put in its own temporary folder: never a file of the user's.
        const QFileInfo file(url.toLocalFile());
        const QDir folder = file.absoluteDir();
        QDir parent = folder;
        if (!parent.cdUp() || parent.absolutePath() != temporary
            || !folder.dirName().startsWith(QLatin1String(FileJobs::temporaryFolderPrefix)))
            continue;
        QFile::remove(file.absoluteFilePath());
        folders.insert(folder.absolutePath());
    }
    for (const QString& folder : folders)
        removeFolderIfEmpty(folder);
}

void LinkDownloader::download(const QList<QUrl>& links)
{
    const QString destination = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u'/'
        + QLatin1String(FileJobs::temporaryFolderPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Only the user may read what other applications handed over.
    if (QDir().mkdir(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        FileJobs::rememberTemporaryFolder(destination);

    QStringList names;
    for (const QUrl& url : links)
        names.append(promisedName(url));
    auto batch = std::make_shared<Batch>(Batch {PromiseBatch(names), destination, {}, {}});
    std::erase_if(m_batches, [](const std::weak_ptr<Batch>& weak) { return weak.expired(); });
    m_batches.push_back(batch);

    for (qsizetype i = 0; i < links.size(); ++i)
        fetch(batch, links[i], int(i), names[i]);
    finishAfterTimeLimit(batch);
}

QCoro::Task<> LinkDownloader::fetch(std::shared_ptr<Batch> batch, QUrl url, int promise, QString expectedName)
{
    QPointer<LinkDownloader> self(this);
    QNetworkRequest request(url);
    // A link may move to https, never from https back to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        Backend::network().get(request), [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* reply = owned.get();
    batch->inFlight.append(reply);

    const qint64 largest = largestFileBytes;
    const QDir folder(batch->destination);
    QSaveFile file;
    QString fileName;
    qint64 written = 0;
    bool failed = false;
    // Queued: aborting finishes the reply, which would resume this frame inside a signal handler.
    const auto fail = [&] {
        failed = true;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    // A web page behind a link that looks like audio is never fetched.
    const auto wrongType = [&] {
        return isSuccess(*reply) && !isMediaContentType(reply->header(QNetworkRequest::ContentTypeHeader).toString());
    };
    const auto save = [&] {
        if (!failed && wrongType())
            fail();
        if (failed || !isSuccess(*reply)) {
            reply->readAll();
            return;
        }
        if (fileName.isEmpty()) {
            fileName = safeFileName(dispositionFileName(reply->rawHeader("Content-Disposition")));
            if (fileName.isEmpty())
                fileName = expectedName;
            // A link without an extension still says what it is.
            if (QFileInfo(fileName).suffix().isEmpty()) {
                const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString().section(u';', 0, 0);
                const QString suffix = QMimeDatabase().mimeTypeForName(type.trimmed()).preferredSuffix();
                if (!suffix.isEmpty())
                    fileName += u'.' + suffix;
            }
            fileName = uniqueName(folder, batch->reservedNames, fileName);
            batch->reservedNames.insert(fileName);
            file.setFileName(folder.filePath(fileName));
            if (!file.open(QIODevice::WriteOnly)) {
                fail();
                return;
            }
        }
        const QByteArray bytes = reply->readAll();
        written += bytes.size();
        if (written > largest || file.write(bytes) != bytes.size())
            fail();
    };
    // Connections end with this frame, before the reply is gone.
    QObject guard;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &guard, [&] {
        if (!failed && (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > largest || wrongType()))
            fail();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &guard, save);

    if (!reply->isFinished())
        co_await reply;
    save();
    batch->inFlight.removeAll(reply);

    bool arrived = !failed && reply->error() == QNetworkReply::NoError && isSuccess(*reply);
    if (arrived && !file.isOpen()) {
        // An empty body: no data ever came to name the file.
        fileName = uniqueName(folder, batch->reservedNames, expectedName);
        file.setFileName(folder.filePath(fileName));
        arrived = file.open(QIODevice::WriteOnly);
    }
    if (file.isOpen() && !arrived)
        file.cancelWriting();
    // Commits, or removes the partial file at once (the folder may be removed next).
    arrived = file.isOpen() && file.commit() && arrived;
    batch->reservedNames.remove(fileName);
    const QString path = file.fileName();

    if (!self || batch->promises.delivered) {
        // Too late: the batch was handed on without this file.
        if (arrived)
            QFile::remove(path);
        removeFolderIfEmpty(batch->destination);
        co_return;
    }
    if (batch->promises.receive(promise, arrived ? std::optional<QUrl>(QUrl::fromLocalFile(path)) : std::nullopt))
        finish(batch, false);
}

QCoro::Task<> LinkDownloader::finishAfterTimeLimit(std::shared_ptr<Batch> batch)
{
    QPointer<LinkDownloader> self(this);
    co_await QCoro::sleepFor(timeLimit);
    if (self)
        finish(batch, true);
}

void LinkDownloader::finish(const std::shared_ptr<Batch>& batch, bool byTimeLimit)
{
    const std::optional<PromiseBatch::Outcome> outcome = batch->promises.finish(byTimeLimit);
    if (!outcome)
        return;
    // Whatever is still on its way is abandoned; each download removes its own partial file.
    for (const QPointer<QNetworkReply>& reply : QList(batch->inFlight))
        if (reply)
            reply->abort();
    const QString folder = batch->destination;
    emit batchFinished(outcome->urls, outcome->missing, outcome->timedOut);
    // Files the receiver kept are still there; an empty folder is not.
    removeFolderIfEmpty(folder);
}
