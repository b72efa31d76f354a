#pragma once

#include "kit/audio/CaptureRate.h"

#include <QByteArray>
#include <QtGlobal>

#include <span>
#include <vector>

// Ogg Opus stream assembly: identification and comment headers in Ogg pages.
namespace OggOpusWriter {

enum HeaderType : quint8 { middlePage = 0, firstPage = 2, lastPage = 4 };

// Identification header; preSkip in 48 kHz samples, clamped to 0…65535.
QByteArray opusHead(int preSkip, quint32 inputSampleRate);

// Comment header with the vendor "Meravox" and no comments.
QByteArray opusTags();

// One page holding whole packets (at most 255 lacing values in total), checksum filled in.
QByteArray page(std::span<const QByteArray> packets, qint64 granulePosition, quint8 headerType, quint32 serial,
    quint32 sequenceNumber);

// Ogg's CRC-32: polynomial 0x04C11DB7, initial 0, unreflected, no final inversion.
quint32 checksum(QByteArrayView bytes);

// Lacing values a packet of this length needs.
inline int lacingValues(qsizetype length)
{
    return int(length / 255) + 1;
}

struct StreamParameters {
    int preSkip = 0;
    int samplesPerPacket = 960;
    quint32 inputSampleRate = captureSampleRate;
    qint64 inputLength = 0; // in 48 kHz samples
    int maxPacketsPerPage = 50;
    quint32 serial = 0;
};

// The whole stream: header pages, then data pages, the last one flagged and its granule trimmed.
QByteArray assemble(std::span<const QByteArray> packets, const StreamParameters& parameters);

} // namespace OggOpusWriter
