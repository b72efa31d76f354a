#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// Runs a bound httplib server's accept loop on a thread of its own and returns once the loop runs.
// httplib's stop() does nothing before then, so a server stopped right after its start (a test
// that sends no request) would leave the thread, and the join waiting for it, blocked for ever.
inline std::thread startListenThread(httplib::Server& server)
{
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([&server, ended] {
        server.listen_after_bind();
        ended->store(true);
    });
    while (!server.is_running() && !ended->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return thread;
}
