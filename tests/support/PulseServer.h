#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A private PulseAudio server for one test program: no modules but its own socket, so the test
// decides which sinks and sources exist. Clients reach it through PULSE_SERVER.
class PulseServer {
public:
    ~PulseServer();

    // Starts the daemon and points this process's PulseAudio clients at it. Empty on success,
    // else why no server could be started.
    QString start();
    void stop();

    // Runs pactl against this server; its standard output, or an empty string on failure.
    QString pactl(const QStringList& args, bool* ok = nullptr);
    // A sink "speakers" and a default source "mic" that hears what is played into it: Qt lists no
    // monitor sources, so the microphone is a remap of the monitor. Empty on success, else what
    // could not be set up.
    QString addSpeakersAndMicrophone();
    // Some program records from this server now.
    bool hasRecordingStream();
    // Plays a file into a sink and waits for it to finish.
    bool play(const QString& sink, const QString& file);

private:
    QProcessEnvironment environment() const;

    QTemporaryDir m_dir;
    QProcess m_daemon;
};
