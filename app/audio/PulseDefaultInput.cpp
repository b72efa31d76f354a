/*
 * Follows the PulseAudio server's default source from a threaded main loop. The constructor
 * connects a context; once it is ready, contextState subscribes to server events and asks for the
 * server info. Each later server event asks again, and serverInfo passes the default source name
 * to store. store keeps the name under the mutex so name() can read it from any thread, and emits
 * changed() only when a name already held is replaced by a different one. A failed or ended
 * connection clears the name, so callers fall back to Qt's default.
 */
#include "app/audio/PulseDefaultInput.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

// Runs on the loop's thread. The operation is released at once because its answer arrives through
// serverInfo; a null operation means the request was not sent.
void PulseDefaultInput::askServer(pa_context* context, void* self)
{
    if (pa_operation* op = pa_context_get_server_info(context, &PulseDefaultInput::serverInfo, self))
        pa_operation_unref(op);
}

void PulseDefaultInput::serverEvent(pa_context* context, int type, unsigned, void* self)
{
    // Only server-facility events, such as a new default source, start a fresh query.
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
        askServer(context, self);
}

void PulseDefaultInput::serverInfo(pa_context*, const pa_server_info* info, void* self)
{
    // A null info means the query failed, and the stored name is left as it was.
    if (info != nullptr)
        static_cast<PulseDefaultInput*>(self)->store(info->default_source_name);
}

PulseDefaultInput& PulseDefaultInput::instance()
{
    // Never deleted, so the destructor's loop shutdown never runs during static destruction; the
    // local static makes the first creation happen once across threads.
    static PulseDefaultInput* watcher = new PulseDefaultInput; // lives to the end of the process
    return *watcher;
}

PulseDefaultInput::PulseDefaultInput()
{
    // After any early return there is no running loop, name() stays empty, and Qt's default is
    // used.
    m_loop = pa_threaded_mainloop_new();
    if (m_loop == nullptr)
        return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Meravox");
    if (m_context == nullptr)
        return;
    pa_context_set_state_callback(m_context, &PulseDefaultInput::contextState, this);
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self) {
            serverEvent(context, static_cast<int>(type), index, self);
        },
        this);
    // With PA_CONTEXT_NOAUTOSPAWN, a missing server makes the connect fail instead of starting
    // one, and the loop is then never started.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return;
    pa_threaded_mainloop_start(m_loop);
}

PulseDefaultInput::~PulseDefaultInput()
{
    // The loop is stopped before the context is disconnected, so no callback runs while the
    // context is torn down.
    if (m_loop != nullptr)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context != nullptr) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop != nullptr)
        pa_threaded_mainloop_free(m_loop);
}

void PulseDefaultInput::contextState(pa_context* context, void* self)
{
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        // The server went away: fall back to Qt's idea of the default from now on.
        auto* watcher = static_cast<PulseDefaultInput*>(self);
        std::lock_guard guard(watcher->m_mutex);
        watcher->m_name.reset();
        return;
    }
    if (state != PA_CONTEXT_READY)
        return;
    // Subscribing before the first query means a default set in between is still reported.
    if (pa_operation* op = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
        pa_operation_unref(op);
    askServer(context, self);
}

std::optional<QByteArray> PulseDefaultInput::name() const
{
    std::lock_guard guard(m_mutex);
    return m_name;
}

// Say the first answer is name A: it is stored without emitting. A later B emits, and A again
// returns early. A null name is stored as an empty array, which defaultInput treats as no answer.
void PulseDefaultInput::store(const char* name)
{
    const QByteArray value = name != nullptr ? QByteArray(name) : QByteArray();
    {
        std::lock_guard guard(m_mutex);
        if (m_name == value)
            return;
        const bool first = !m_name.has_value();
        m_name = value;
        if (first)
            return;
    }
    // Emitted outside the lock on the loop's thread; receivers on other threads get it queued.
    emit changed();
}
