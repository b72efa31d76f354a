#pragma once

#include <QObject>

#include <coroutine>
#include <memory>
#include <optional>

// The file job suspended on the user's answer to "transcribe only the first part?". The answer
// resumes it once; later answers, and answers while no job waits or is about to, are ignored. The job resumes
// from the event loop, never inside the caller of answer(), so a prompt card may answer from its
// own click handler and be deleted by what the job does next. A waiter destroyed while a job
// waits leaves that job suspended for good.
class FilePromptWaiter {
public:
    class Awaiter {
    public:
        explicit Awaiter(FilePromptWaiter& waiter)
            : m_waiter(waiter)
        {
        }
        bool await_ready() noexcept;
        bool await_suspend(std::coroutine_handle<> handle) noexcept;
        bool await_resume() const noexcept { return m_answer; }

    private:
        friend class FilePromptWaiter;
        FilePromptWaiter& m_waiter;
        bool m_answer = false;
    };

    FilePromptWaiter();
    ~FilePromptWaiter();
    FilePromptWaiter(const FilePromptWaiter&) = delete;
    FilePromptWaiter& operator=(const FilePromptWaiter&) = delete;

    // Called just before the prompt is shown: an answer that comes before the job suspends (from
    // a slot of the prompt's change signal) is kept for it instead of being lost.
    void arm();
    // co_await waiter.wait() gives the answer. A second job awaiting while one waits is declined
    // at once.
    Awaiter wait() { return Awaiter(*this); }
    bool isWaiting() const { return m_waiting != nullptr; }
    // True when a waiting job was handed the answer.
    bool answer(bool accept);

private:
    // Lives in the suspended job's frame until it is resumed.
    Awaiter* m_waiting = nullptr;
    std::coroutine_handle<> m_handle;
    bool m_armed = false;
    std::optional<bool> m_early;
    // Context of the queued resumption: dropped with the waiter.
    std::unique_ptr<QObject> m_context;
};
