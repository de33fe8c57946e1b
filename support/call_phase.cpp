#include "support/call_phase.h"

namespace velmora {

namespace {
// The hook of the calling thread; null: phases are not reported.
thread_local CallPhaseHook t_hook = nullptr;
thread_local void* t_hookContext = nullptr;
}  // namespace

void EndCallPhase(CallPhase phase) {
    if (t_hook != nullptr)
        t_hook(t_hookContext, phase);
}

ScopedCallPhaseHook::ScopedCallPhaseHook(CallPhaseHook hook, void* context)
    : m_previousHook(t_hook), m_previousContext(t_hookContext) {
    t_hook = hook;
    t_hookContext = context;
}

ScopedCallPhaseHook::~ScopedCallPhaseHook() {
    t_hook = m_previousHook;
    t_hookContext = m_previousContext;
}

}  // namespace velmora
