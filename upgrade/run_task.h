#pragma once
// The coroutine that walks a plan. It starts at once and runs until its first wait; each wait
// hands the session a continuation, which a timer, a reply or the identification's end calls.
// A run that is abandoned (it failed, or was stopped, from outside its own code) stays suspended
// and is destroyed with its owner; a continuation that outlives it resumes nothing.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace hexlift {

class RunTask {
  public:
    struct promise_type {
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        RunTask get_return_object() {
            return RunTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    RunTask() = default;
    RunTask(RunTask&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    RunTask& operator=(RunTask&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    RunTask(const RunTask&) = delete;
    RunTask& operator=(const RunTask&) = delete;
    ~RunTask() { Destroy(); }

    bool Started() const { return bool(handle); }

  private:
    explicit RunTask(std::coroutine_handle<promise_type> h) : handle(h) {}
    void Destroy() {
        if (!handle) return;
        *handle.promise().alive = false;
        handle.destroy();
        handle = {};
    }

    std::coroutine_handle<promise_type> handle;
};

// co_await Continue(start): start is given the continuation and calls it, now or later, at most
// once, with the wait's outcome (true unless the wait says otherwise); the coroutine goes on
// from there with that outcome. A continuation called after the coroutine is gone does nothing.
template <typename Start>
class Continue {
  public:
    explicit Continue(Start start) : start(std::move(start)) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<RunTask::promise_type> h) {
        state = std::make_shared<State>();
        state->handle = h;
        state->alive = h.promise().alive;
        start([state = state](bool outcome) {
            if (!*state->alive || state->done) return;
            state->done = true;
            state->outcome = outcome;
            if (state->suspended) state->handle.resume();
        });
        // Called before the coroutine suspended: it goes straight on.
        if (state->done) return false;
        state->suspended = true;
        return true;
    }
    bool await_resume() const noexcept { return state->outcome; }

  private:
    struct State {
        std::coroutine_handle<RunTask::promise_type> handle;
        std::shared_ptr<bool> alive;
        bool suspended = false;
        bool done = false;
        bool outcome = true;
    };
    Start start;
    std::shared_ptr<State> state;
};

}  // namespace hexlift
