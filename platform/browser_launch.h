// Opening a web address in the user's own browser, for the tool's local page: Linux runs
// xdg-open (found on PATH) without waiting for it, Windows asks the shell (ShellExecuteW).
// Only the tool links this.
#ifndef VELMORA_PLATFORM_BROWSER_LAUNCH_H
#define VELMORA_PLATFORM_BROWSER_LAUNCH_H

namespace velmora {
namespace platform {

// url is plain ASCII ("http://127.0.0.1:8080/..."). false when no browser could be started.
bool OpenInBrowser(const char* url);

}  // namespace platform
}  // namespace velmora

#endif
