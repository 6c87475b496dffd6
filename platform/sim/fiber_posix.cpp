#include <ucontext.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sim/fiber.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEXLIFT_FIBER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HEXLIFT_FIBER_ASAN 1
#endif
#ifdef HEXLIFT_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace hexlift {

namespace {

// The instrumented builds use several times the stack of a plain one.
constexpr size_t kStackBytes = size_t{1} << 20;

// The address sanitizer keeps the bounds of the stack in use; each switch tells it where to.
class StackSwitch {
  public:
    void Leave(const void* bottom, size_t size, bool finishing) {
#ifdef HEXLIFT_FIBER_ASAN
        __sanitizer_start_switch_fiber(finishing ? nullptr : &fakeStack, bottom, size);
#else
        (void)bottom, (void)size, (void)finishing;
#endif
    }
    void Arrive(const void** fromBottom, size_t* fromSize) {
#ifdef HEXLIFT_FIBER_ASAN
        __sanitizer_finish_switch_fiber(fakeStack, fromBottom, fromSize);
#else
        (void)fromBottom, (void)fromSize;
#endif
    }

  private:
    void* fakeStack = nullptr;
};

using Stack = std::unique_ptr<unsigned char[]>;

// Stacks of finished fibers, for the next ones: a process that starts a worker after the other
// (the tests, the campaign, the fuzzers) has the system map the megabyte once. Every frame on a
// finished fiber's stack has returned, and with it lifted the address sanitizer's marks, but for
// Entry's own, which holds nothing that it marks.
std::mutex keptMutex;
std::vector<Stack>& KeptStacks() {
    static auto* kept = new std::vector<Stack>;  // outlives every static fiber
    return *kept;
}

Stack TakeStack() {
    {
        std::lock_guard lock(keptMutex);
        std::vector<Stack>& kept = KeptStacks();
        if (!kept.empty()) {
            Stack stack = std::move(kept.back());
            kept.pop_back();
            return stack;
        }
    }
    return std::make_unique_for_overwrite<unsigned char[]>(kStackBytes);
}

void KeepStack(Stack stack) {
    std::lock_guard lock(keptMutex);
    KeptStacks().push_back(std::move(stack));
}

}  // namespace

struct Fiber::Impl {
    std::function<void()> body;
    // The stack is ordinary heap memory: the leak checker looks through it for what a parked
    // fiber still refers to.
    Stack stack;
    ucontext_t own{};
    ucontext_t caller{};
    StackSwitch callerSide;  // used on the caller's stack
    StackSwitch fiberSide;   // used on the fiber's stack
    const void* callerBottom = nullptr;
    size_t callerSize = 0;
    bool finished = false;

    static void Entry(unsigned high, unsigned low) {
        auto* self = reinterpret_cast<Impl*>((uintptr_t(high) << 16 << 16) | uintptr_t(low));
        self->fiberSide.Arrive(&self->callerBottom, &self->callerSize);
        self->body();
        self->body = nullptr;
        self->finished = true;
        self->fiberSide.Leave(self->callerBottom, self->callerSize, true);
        setcontext(&self->caller);
    }
};

Fiber::Fiber(std::function<void()> body) : impl(std::make_unique<Impl>()) {
    impl->body = std::move(body);
    impl->stack = TakeStack();
    getcontext(&impl->own);
    impl->own.uc_stack.ss_sp = impl->stack.get();
    impl->own.uc_stack.ss_size = kStackBytes;
    impl->own.uc_link = nullptr;
    const auto address = uintptr_t(impl.get());
    makecontext(&impl->own, reinterpret_cast<void (*)()>(&Impl::Entry), 2,
                unsigned(address >> 16 >> 16), unsigned(address & 0xFFFFFFFFu));
}

Fiber::~Fiber() {
    KeepStack(std::move(impl->stack));
}

void Fiber::SwitchIn() {
    if (impl->finished) return;
    impl->callerSide.Leave(impl->stack.get(), kStackBytes, false);
    swapcontext(&impl->caller, &impl->own);
    impl->callerSide.Arrive(nullptr, nullptr);
}

void Fiber::SwitchOut() {
    impl->fiberSide.Leave(impl->callerBottom, impl->callerSize, false);
    swapcontext(&impl->own, &impl->caller);
    impl->fiberSide.Arrive(&impl->callerBottom, &impl->callerSize);
}

bool Fiber::Finished() const {
    return impl->finished;
}

}  // namespace hexlift
