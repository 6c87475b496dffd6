#include <windows.h>

#include <stdexcept>

#include "platform/sim/fiber.h"

namespace hexlift {

struct Fiber::Impl {
    std::function<void()> body;
    LPVOID own = nullptr;
    LPVOID caller = nullptr;
    bool finished = false;

    static VOID CALLBACK Entry(LPVOID parameter) {
        auto* self = static_cast<Impl*>(parameter);
        self->body();
        self->body = nullptr;
        self->finished = true;
        // A fiber's function must never return: that would end the thread.
        for (;;) SwitchToFiber(self->caller);
    }
};

Fiber::Fiber(std::function<void()> body) : impl(std::make_unique<Impl>()) {
    impl->body = std::move(body);
    impl->own = CreateFiber(0, &Impl::Entry, impl.get());
    if (!impl->own) throw std::runtime_error("no fiber for a simulated worker");
}

Fiber::~Fiber() {
    if (impl->own) DeleteFiber(impl->own);
}

void Fiber::SwitchIn() {
    if (impl->finished) return;
    // Only a fiber may switch to another: the calling thread becomes one the first time.
    thread_local LPVOID threadFiber = ConvertThreadToFiber(nullptr);
    if (!threadFiber) throw std::runtime_error("the scheduler's thread is no fiber");
    impl->caller = threadFiber;
    SwitchToFiber(impl->own);
}

void Fiber::SwitchOut() {
    SwitchToFiber(impl->caller);
}

bool Fiber::Finished() const {
    return impl->finished;
}

}  // namespace hexlift
