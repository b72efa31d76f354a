/*
 * Captures audio through a replaceable CaptureEngine, converts each delivered buffer with a
 * CaptureConverter and appends it to one sample buffer, while keeping a level and spectrum that
 * other threads read under m_lock. start() tears down any earlier run, clears the shared state and
 * builds an engine through configureAndStart(). stop() tears down, which drains the converter into
 * the buffer, and then swaps the buffer out. Configuration changes arrive queued on the recorder's
 * thread and are tagged with a generation, so reports from replaced engines are ignored. Each
 * accepted change rebuilds the engine until maximumRestarts is reached, and after that
 * onInterrupted is called.
 */
#include "app/audio/AudioRecorder.h"

#include "app/audio/CaptureConverter.h"
#include "app/audio/PulseDefaultInput.h"
#include "app/audio/QtCaptureEngine.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <cmath>

AudioRecorder::AudioRecorder(QObject* parent)
    : AudioRecorder([] { return std::make_unique<QtCaptureEngine>(); }, parent)
{
    // Ask the sound server for its default input now, so the first recording already knows it.
    PulseDefaultInput::instance();
}

AudioRecorder::AudioRecorder(CaptureEngineFactory engineFactory, QObject* parent)
    : QObject(parent)
    , m_engineFactory(std::move(engineFactory))
    , m_analyzer(SpectrumAnalyzer::create())
{
}

AudioRecorder::~AudioRecorder()
{
    // No delivery may reach a half-destroyed recorder.
    if (m_engine)
        m_engine->stop();
}

// The lock is needed because process() writes the spectrum on the capture thread while meters read
// it elsewhere.
AudioRecorder::Spectrum AudioRecorder::spectrum() const
{
    std::lock_guard guard(m_lock);
    return m_spectrum;
}

double AudioRecorder::level() const
{
    std::lock_guard guard(m_lock);
    return m_level;
}

void AudioRecorder::setOnChunk(std::function<void(std::span<const float>)> callback)
{
    std::lock_guard guard(m_observerLock);
    m_onChunk = std::move(callback);
}

void AudioRecorder::setOnLevel(std::function<void(float)> callback)
{
    std::lock_guard guard(m_observerLock);
    m_onLevel = std::move(callback);
}

// Worked example: an rms of 0.1 gives −20 dB, so (−20+58)/44 ≈ 0.864, and 0.864^0.55 ≈ 0.923. An
// rms of 1 gives 0 dB, which clamps to 1. Silence is floored at 0.00001, which is −100 dB and
// clamps to 0.
float AudioRecorder::levelOf(std::span<const float> chunk)
{
    if (chunk.empty())
        return 0.0f;
    float sum = 0.0f;
    for (float s : chunk)
        sum += s * s;
    const float rms = std::sqrt(sum / static_cast<float>(chunk.size()));
    const float db = 20.0f * std::log10(std::max(rms, 0.00001f));
    // NaN input (a broken device) reads as silence rather than poisoning the meter.
    float normalised = (db + 58.0f) / 44.0f;
    normalised = std::isnan(normalised) ? 0.0f : std::max(std::min(normalised, 1.0f), 0.0f);
    return std::pow(normalised, 0.55f);
}

// Tearing down first means a repeated start never leaves an engine running, and the drained
// samples it appends are cleared just after. m_startedAt is set before the engine starts and is
// reset again if it fails.
Result<void, RecorderError> AudioRecorder::start()
{
    if (m_engine)
        tearDown();
    m_startedAt = QDateTime::currentDateTimeUtc();
    m_resumeCount = 0;
    {
        std::lock_guard guard(m_lock);
        m_samples.clear();
        m_spectrum.fill(0.0f);
        m_level = 0;
    }
    if (auto started = configureAndStart(); !started) {
        m_startedAt.reset();
        return started.error();
    }
    m_isCapturing = true;
    return {};
}

// A missing engine, an invalid format and a refused converter all report noInputDevice. On failure
// the local engine is destroyed at return, and m_engine stays as tearDown left it.
Result<void, RecorderError> AudioRecorder::configureAndStart()
{
    auto engine = m_engineFactory ? m_engineFactory() : nullptr;
    if (!engine)
        return RecorderError::noInputDevice();
    const QAudioFormat format = engine->format();
    if (!format.isValid())
        return RecorderError::noInputDevice();
    auto converter = CaptureConverter::create(format);
    if (!converter)
        return RecorderError::noInputDevice();

    // The generation is bumped before connecting, so any report still queued from the previous
    // engine no longer matches.
    const quint64 generation = ++m_generation;
    // Queued: the change is handled on this (main) thread whichever thread reported it, and a
    // report from an engine that has since been replaced is recognised by its generation.
    connect(
        engine.get(), &CaptureEngine::configurationChanged, this,
        [this, generation] { handleConfigurationChange(generation); }, Qt::QueuedConnection);

    CaptureConverter* convert = converter.get();
    m_converter = std::move(converter);
    // The raw converter pointer stays valid only while m_converter holds it. tearDown stops the
    // engine, after which no delivery happens, before it resets the converter.
    auto started = engine->start([this, convert](QByteArrayView frames) { process(convert->convert(frames)); });
    if (!started) {
        engine->disconnect(this);
        m_converter.reset();
        return started.error();
    }
    m_engine = std::move(engine);
    qCInfo(lcMeravox) << "recording from" << format.sampleRate() << "Hz," << format.channelCount() << "channel(s)";
    return {};
}

// The order matters. Disconnecting stops new change reports from this engine. Stopping before the
// drain ensures no capture-thread convert() runs alongside it, because the converter is not
// thread-safe. Only then are the engine and converter released.
void AudioRecorder::tearDown()
{
    if (!m_engine)
        return;
    m_engine->disconnect(this);
    m_engine->stop();
    // What the resampler still holds belongs to the recording too.
    if (m_converter)
        process(m_converter->drain());
    m_engine.reset();
    m_converter.reset();
}

// With maximumRestarts at 3, the first three accepted changes each rebuild the engine, and the
// fourth ends the recording. Reports are ignored once capture has stopped or after the engine is
// gone.
void AudioRecorder::handleConfigurationChange(quint64 generation)
{
    if (generation != m_generation || !m_engine || !m_isCapturing)
        return;
    if (m_resumeCount >= maximumRestarts) {
        qCInfo(lcMeravox) << "input changed again after" << m_resumeCount << "restarts; ending the recording";
        m_isCapturing = false;
        tearDown();
        if (m_onInterrupted)
            m_onInterrupted();
        return;
    }
    ++m_resumeCount;
    qCInfo(lcMeravox).nospace() << "input changed; restarting capture (" << m_resumeCount << " of " << maximumRestarts
                                << ")";
    tearDown();
    // When the restart fails, the recording ends, but the samples gathered so far stay in
    // m_samples until stop() takes them.
    if (auto started = configureAndStart(); !started) {
        const RecorderError& error = started.error();
        qCInfo(lcMeravox) << "capture restart failed:"
                          << (error.kind == RecorderError::Kind::noInputDevice ? QStringLiteral("no usable input")
                                                                               : error.detail);
        m_isCapturing = false;
        if (m_onInterrupted)
            m_onInterrupted();
    }
}

// This runs on the capture thread for deliveries, and on the calling thread for the drain in
// tearDown. Analysis and level are computed before taking m_lock, which keeps the critical section
// to the append and two assignments.
void AudioRecorder::process(std::vector<float> chunk)
{
    if (chunk.empty())
        return;
    std::optional<SpectrumAnalyzer::Bands> bands;
    if (m_analyzer)
        bands = m_analyzer->analyze(chunk, CaptureConverter::captureRate);
    const float level = levelOf(chunk);
    {
        std::lock_guard guard(m_lock);
        m_samples.insert(m_samples.end(), chunk.begin(), chunk.end());
        if (bands)
            m_spectrum = *bands;
        m_level = level;
    }
    // The observers are copied under their own lock and called after it is released. This lets the
    // main thread replace them meanwhile without racing or blocking on a running callback.
    std::function<void(std::span<const float>)> onChunk;
    std::function<void(float)> onLevel;
    {
        std::lock_guard guard(m_observerLock);
        onChunk = m_onChunk;
        onLevel = m_onLevel;
    }
    if (onChunk)
        onChunk(chunk);
    if (onLevel)
        onLevel(level);
}

// The buffer is handed over by swapping, so m_samples is left empty for the next recording. This
// also works when nothing is capturing, in which case it returns whatever is still buffered.
std::vector<float> AudioRecorder::stop()
{
    m_isCapturing = false;
    m_resumeCount = 0;
    tearDown();
    m_startedAt.reset();
    std::vector<float> result;
    {
        std::lock_guard guard(m_lock);
        result.swap(m_samples);
        m_spectrum.fill(0.0f);
        m_level = 0;
    }
    return result;
}
