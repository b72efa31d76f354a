#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Audio that the client uploaded, decoded back independently of the client's own code: WAV by
// its RIFF header, Ogg Opus by libopusfile.
struct UploadedAudio {
    QString format; // "wav" or "ogg_opus"
    // 16 kHz mono. Ogg Opus decodes at 48 kHz; every third sample is kept.
    std::vector<float> samples;
    long long decodedFrames48k = 0; // Ogg Opus only
    QString error; // not empty when the bytes did not decode

    bool ok() const { return error.isEmpty(); }

    static UploadedAudio fromWav(const QByteArray& bytes);
    static UploadedAudio fromOggOpus(const QByteArray& bytes);
};
