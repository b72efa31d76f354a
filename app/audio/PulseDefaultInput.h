#pragma once

#include <QByteArray>
#include <QObject>

#include <mutex>
#include <optional>

struct pa_context;
struct pa_server_info;
struct pa_threaded_mainloop;

// The sound server's current default input, followed live. Qt 6.4 notices a changed default
// only when the list of inputs changes too, so capture asks PulseAudio (or PipeWire's PulseAudio
// service) directly. Without such a server the answer is empty and Qt's own default is used.
class PulseDefaultInput : public QObject {
    Q_OBJECT
public:
    // Connects on first use, to the server this process's audio clients use.
    static PulseDefaultInput& instance();
    ~PulseDefaultInput() override;

    // The default source's name (the id of Qt's QAudioDevice for it), once the server has told.
    std::optional<QByteArray> name() const;

signals:
    // The default input changed; emitted on the server connection's thread.
    void changed();

private:
    PulseDefaultInput();
    static void contextState(pa_context* context, void* self);
    static void serverEvent(pa_context* context, int type, unsigned index, void* self);
    static void serverInfo(pa_context* context, const pa_server_info* info, void* self);
    static void askServer(pa_context* context, void* self);

    void store(const char* name);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    mutable std::mutex m_mutex;
    std::optional<QByteArray> m_name;
};
