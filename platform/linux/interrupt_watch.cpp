#include "platform/interrupt_watch.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <new>

namespace velmora {
namespace platform {

struct InterruptWatch::State {
    Notify notify = nullptr;
    void* context = nullptr;
    sigset_t watched;
    sigset_t previous;
    pthread_t thread;
    std::atomic<bool> stop{false};
};

namespace {

void* WatchSignals(void* argument) {
    InterruptWatch::State* state = static_cast<InterruptWatch::State*>(argument);
    // Woken every 200 ms to see whether the watch is stopping.
    const timespec wait = {0, 200 * 1000 * 1000};
    while (!state->stop.load()) {
        const int signal = sigtimedwait(&state->watched, nullptr, &wait);
        if (signal > 0) {
            state->notify(state->context);
            break;
        }
    }
    return nullptr;
}

}  // namespace

InterruptWatch::InterruptWatch() {}

InterruptWatch::~InterruptWatch() {
    if (m_state == nullptr)
        return;
    m_state->stop.store(true);
    pthread_join(m_state->thread, nullptr);
    pthread_sigmask(SIG_SETMASK, &m_state->previous, nullptr);
    delete m_state;
}

bool InterruptWatch::Start(Notify notify, void* context) {
    if (m_state != nullptr || notify == nullptr)
        return false;
    State* state = new (std::nothrow) State();
    if (state == nullptr)
        return false;
    state->notify = notify;
    state->context = context;
    sigemptyset(&state->watched);
    sigaddset(&state->watched, SIGINT);
    sigaddset(&state->watched, SIGTERM);
    sigaddset(&state->watched, SIGHUP);
    if (pthread_sigmask(SIG_BLOCK, &state->watched, &state->previous) != 0) {
        delete state;
        return false;
    }
    if (pthread_create(&state->thread, nullptr, WatchSignals, state) != 0) {
        pthread_sigmask(SIG_SETMASK, &state->previous, nullptr);
        delete state;
        return false;
    }
    m_state = state;
    return true;
}

void InterruptWatch::Finished() {}

}  // namespace platform
}  // namespace velmora
