// Reports of broken internal conditions. A report goes to the reporter installed on the
// calling thread (the exports and the tool install the platform's "CLIBVERIFY" message
// box for the time of each call); without one, to standard error. The caller goes on after
// the report.
#ifndef VELMORA_SUPPORT_VERIFY_H
#define VELMORA_SUPPORT_VERIFY_H

namespace velmora {

// Reports "FILE:<file> LINE:<line> EXCEPTION: <expression>" (cut to 1023 characters).
void ReportVerifyFailure(const char* file, int line, const char* expression);

// Receives the finished message text of a report.
using VerifyReporter = void (*)(void* context, const char* message);

// While it lives, reports made on this thread go to the given reporter; the previous
// reporter of the thread comes back when it is destroyed. Without any, a report is written
// to standard error as "CLIBVERIFY: <message>" and a line feed.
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

// Checks a condition and reports it, with the caller's source name, when it does not hold.
// Evaluates to the condition's truth value.
#define VELMORA_VERIFY(source, cond) \
    ((cond) ? true : (::velmora::ReportVerifyFailure((source), __LINE__, #cond), false))

#endif
