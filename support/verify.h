// Reports of broken internal conditions: a modal "CLIBVERIFY" message box on Windows,
// standard error elsewhere. The caller goes on after the report.
#ifndef VELMORA_SUPPORT_VERIFY_H
#define VELMORA_SUPPORT_VERIFY_H

namespace velmora {

// Shows "FILE:<file> LINE:<line> EXCEPTION: <expression>" (cut to 1023 characters).
void ReportVerifyFailure(const char* file, int line, const char* expression);

// Receives the finished message text instead of the message box.
using VerifyReporter = void (*)(void* context, const char* message);

// While it lives, reports made on this thread go to the given reporter; the previous
// reporter of the thread comes back when it is destroyed. Tests use it to capture reports.
class ScopedVerifyReporter {
public:
    ScopedVerifyReporter(VerifyReporter reporter, void* context);
    ~ScopedVerifyReporter();
    ScopedVerifyReporter(const ScopedVerifyReporter&) = delete;
    ScopedVerifyReporter& operator=(const ScopedVerifyReporter&) = delete;

private:
    VerifyReporter m_previousReporter;
    void* m_previousContext;
};

}  // namespace velmora

// Checks a condition and reports it, with this file's source name, when it does not hold.
// Evaluates to the condition's truth value.
#define VELMORA_VERIFY(source, cond) \
    ((cond) ? true : (::velmora::ReportVerifyFailure((source), __LINE__, #cond), false))

#endif
