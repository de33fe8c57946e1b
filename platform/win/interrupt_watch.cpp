#include "platform/interrupt_watch.h"

#include <windows.h>

#include <new>

namespace velmora {
namespace platform {

struct InterruptWatch::State {
    Notify notify = nullptr;
    void* context = nullptr;
    HANDLE finished = nullptr;
    LONG told = 0;
};

namespace {

// The console handler has no context of its own: the one watch of the process.
InterruptWatch::State* volatile g_watch = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    InterruptWatch::State* state = g_watch;
    if (state == nullptr)
        return FALSE;
    if (InterlockedExchange(&state->told, 1) == 0)
        state->notify(state->context);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(state->finished, 4000);
    return TRUE;
}

}  // namespace

InterruptWatch::InterruptWatch() {}

InterruptWatch::~InterruptWatch() {
    if (m_state == nullptr)
        return;
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_watch = nullptr;
    SetEvent(m_state->finished);
    CloseHandle(m_state->finished);
    delete m_state;
}

bool InterruptWatch::Start(Notify notify, void* context) {
    if (m_state != nullptr || notify == nullptr || g_watch != nullptr)
        return false;
    State* state = new (std::nothrow) State();
    if (state == nullptr)
        return false;
    state->notify = notify;
    state->context = context;
    state->finished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (state->finished == nullptr) {
        delete state;
        return false;
    }
    g_watch = state;
    if (!SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) {
        g_watch = nullptr;
        CloseHandle(state->finished);
        delete state;
        return false;
    }
    m_state = state;
    return true;
}

void InterruptWatch::Finished() {
    if (m_state != nullptr)
        SetEvent(m_state->finished);
}

}  // namespace platform
}  // namespace velmora
