#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

#include <vector>

// Real test signals for the capture pipeline: an espeak-ng sentence and sox conversions of it.
namespace CaptureSignals {

// A spoken English sentence as a WAV file (espeak-ng's own rate), made once per test process.
QString speechWav();

// The file converted by sox to raw interleaved frames of the given layout.
QByteArray rawFrames(const QString& wav, int rate, int channels, QAudioFormat::SampleFormat format);

// The file as sox makes it at 16 kHz mono float: the reference for what capture should produce.
std::vector<float> reference16k(const QString& wav);

QAudioFormat format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat);

// Interleaved frames of a sine (the same on every channel).
QByteArray sineFrames(const QAudioFormat& format, double frequency, double amplitude, int frames);

// First and last sample index whose 20 ms rms exceeds `threshold`; {-1, -1} when none does.
std::pair<long, long> speechSpan(const std::vector<float>& samples, float threshold = 0.01f);

// Best normalised cross-correlation of `a` against `b` over lags within ±maxLag; sets bestLag.
double correlation(const std::vector<float>& a, const std::vector<float>& b, int maxLag, int* bestLag);

} // namespace CaptureSignals
