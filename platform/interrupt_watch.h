// The end of a long-running command: Ctrl-C, Ctrl-Break, a closed terminal or console, or
// (Linux) SIGTERM. A server of the tool starts a watch, is told once on another thread, ends
// its work and says so, so that the process is not cut off while it tidies up.
//
//   Linux: SIGINT, SIGTERM and SIGHUP are blocked in the calling thread (and in the threads
//          it starts afterwards) and taken by a thread of the watch with sigtimedwait.
//   Windows: a console control handler for Ctrl-C, Ctrl-Break, close, logoff and shutdown.
//          For close, logoff and shutdown the system ends the process when the handler
//          returns, so the handler waits for Finished (at most 4 seconds) first.
// Only the tool links this. One watch per process.
#ifndef VELMORA_PLATFORM_INTERRUPT_WATCH_H
#define VELMORA_PLATFORM_INTERRUPT_WATCH_H

namespace velmora {
namespace platform {

class InterruptWatch {
public:
    typedef void (*Notify)(void* context);

    InterruptWatch();
    // Stops watching; the signals are delivered as before again.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Starts watching: notify(context) is called once, on another thread, at the first
    // interrupt. Call before starting other threads. false when the watch could not start.
    bool Start(Notify notify, void* context);
    // The work is ended: a waiting console handler may let the process go.
    void Finished();

    struct State;  // the system's side, in the implementation

private:
    State* m_state = nullptr;
};

}  // namespace platform
}  // namespace velmora

#endif
