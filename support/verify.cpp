/*
 * Turns a failed check into one line of text and hands it to the calling thread's reporter, or to
 * standard error when there is none. The reporter and its context are thread-local, so installing
 * one leaves other threads alone.
 */
#include "support/verify.h"

#include <cstdio>

#include "support/format.h"

namespace velmora {

namespace {
// The reporter of the calling thread; null means standard error.
thread_local VerifyReporter t_reporter = nullptr;
thread_local void* t_reporterContext = nullptr;
}  // namespace

void ReportVerifyFailure(const char* file, int line, const char* expression) {
    char message[1024] = {0};
    BoundedFormat(message, sizeof message, "FILE:%s LINE:%d EXCEPTION: %s", file ? file : "", line,
                  expression ? expression : "");
    if (t_reporter != nullptr) {
        t_reporter(t_reporterContext, message);
        return;
    }
    std::fprintf(stderr, "CLIBVERIFY: %s\n", message);
    std::fflush(stderr);
}

// Scopes nest by saving the previous pair here, so they have to end in reverse order on the thread
// that created them. A null reporter sends reports to standard error meanwhile.
ScopedVerifyReporter::ScopedVerifyReporter(VerifyReporter reporter, void* context)
    : m_previousReporter(t_reporter), m_previousContext(t_reporterContext) {
    t_reporter = reporter;
    t_reporterContext = context;
}

ScopedVerifyReporter::~ScopedVerifyReporter() {
    t_reporter = m_previousReporter;
    t_reporterContext = m_previousContext;
}

}  // namespace velmora
