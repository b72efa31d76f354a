#pragma once

#include "BackendEndpoint.h"

#include "kit/store/KitEnums.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AccessTokenProvider;
struct QuotaPayload;

// Everything a ProxyService sends and where: the backend, the transcription settings, the device
// and the account. A client asks its source for them afresh for every transcription, chunk and
// request, so that a changed setting applies from the next one.
struct ProxyOptions {
    BackendEndpoint backend;
    MeravoxTranscriptionQuality quality = MeravoxTranscriptionQuality::best;
    QStringList languages; // cloud language codes, in order of preference
    bool english = true;
    QStringList phrases; // the user's dictionary; only the first ChunkEncoding::maxPhrases are sent
    // The device's id, asked for only as a request goes out (the store makes one on first use).
    std::function<QString()> deviceID;
    // The signed-in session's access tokens; without one, or without a session, the anonymous key.
    std::shared_ptr<AccessTokenProvider> tokens;
    // Receives each allowance the backend reports.
    std::function<void(const QuotaPayload&)> quotaReported;

    // The app's options: the shared store's settings and device id, the installed token provider,
    // and reported allowances merged into the stored snapshot.
    static ProxyOptions fromStore();
};
