// velmora serve FILE [--port N] [--password PW] [--backup] [--open]: a page on the loopback
// address where a maintainer sees, checks and edits one document in a browser. It prints
// one address holding a new random token and serves until interrupted (Ctrl-C, the console
// or terminal closed, SIGTERM); between requests it holds no lock, so nothing is left behind.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "platform/browser_launch.h"
#include "platform/interrupt_watch.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/tool_command.h"
#include "tools/documents/document_args.h"
#include "tools/serve/serve_document.h"
#include "tools/serve/serve_edits.h"
#include "tools/serve/serve_guard.h"
#include "tools/serve/serve_http.h"
#include "tools/serve/serve_page.h"

namespace velmora {
namespace tool {

const PageAsset* FindPageAsset(const std::string& path) {
    const std::string wanted = path == "/" ? "/index.html" : path;
    for (size_t i = 0; i < kPageAssetCount; ++i) {
        if (wanted == kPageAssets[i].path)
            return &kPageAssets[i];
    }
    return nullptr;
}

namespace {

HttpResponseData NotFound() {
    HttpResponseData res;
    res.status = 404;
    res.body = "{\"error\":\"not found\"}\n";
    return res;
}

HttpResponseData WrongMethod(const char* allowed) {
    HttpResponseData res;
    res.status = 405;
    res.body = "{\"error\":\"method not allowed\"}\n";
    res.headers.emplace_back("Allow", allowed);
    return res;
}

// The requests of the page and its API: the guard first, then the few fixed paths. Each
// request is told on the standard output by method, path (never its query, which may hold
// the token) and status.
class ServeApp : public HttpHandler {
public:
    ServeApp(ServedDocument& document, const std::string& token)
        : m_document(document), m_token(token) {}
    ~ServeApp() override { ForgetPassword(m_token); }

    // The port the server listens on, which the guard checks the Host header against.
    void Bind(unsigned port) { m_guard.reset(new RequestGuard(m_token, port)); }

    HttpResponseData Handle(const HttpRequestData& request) override {
        const std::string path = RequestGuard::PathOf(request.target);
        HttpResponseData res;
        try {
            res = Route(request, path);
        } catch (const std::bad_alloc&) {
            res = HttpResponseData();
            res.status = 503;
            res.body = "{\"error\":\"out of memory\"}\n";
        }
        std::printf("%s %s %d\n", request.method.c_str(), Printable(path).c_str(), res.status);
        std::fflush(stdout);
        return res;
    }

private:
    HttpResponseData Route(const HttpRequestData& request, const std::string& path) {
        HttpResponseData refusal;
        if (!m_guard->Admit(request, &refusal))
            return refusal;
        const bool reading = request.method != "POST";
        if (path == "/api/document")
            return reading ? m_document.Describe() : WrongMethod("GET, HEAD");
        for (const char* kind : {"hosts", "records", "options"}) {
            const std::string api = std::string("/api/") + kind;
            const bool save = path == api + "/save";
            if (!save && path != api + "/preview")
                continue;
            if (reading)
                return WrongMethod("POST");
            const std::unique_ptr<ServedEdit> edit = kind[0] == 'h'   ? MakeHostListEdit()
                                                     : kind[0] == 'r' ? MakeRecordsEdit()
                                                                      : MakeLoginOptionsEdit();
            return m_document.Edit(request.body, save, *edit);
        }
        const PageAsset* asset = FindPageAsset(path);
        if (asset == nullptr)
            return NotFound();
        if (!reading)
            return WrongMethod("GET, HEAD");
        HttpResponseData res;
        res.contentType = asset->contentType;
        res.body.assign(reinterpret_cast<const char*>(asset->data), asset->size);
        return res;
    }

    // A path for the log: its printable ASCII, at most 200 bytes.
    static std::string Printable(const std::string& path) {
        std::string shown;
        for (char c : path.substr(0, 200))
            shown.push_back(c > 0x20 && c < 0x7f ? c : '?');
        return shown;
    }

    ServedDocument& m_document;
    std::string m_token;
    std::unique_ptr<RequestGuard> m_guard;
};

void StopServer(void* server) { static_cast<LocalHttpServer*>(server)->Stop(); }

}  // namespace

const char* ServeHelp() {
    return "Usage: velmora serve FILE [--port N] [--password PW] [--backup] [--open]\n"
           "\n"
           "Serves a page on this machine only (127.0.0.1 and ::1) where FILE is shown as the\n"
           "client reads it: its classifications, host lists, login options, account types,\n"
           "security types and branches, the findings of 'velmora check' at the fields they\n"
           "concern, and the watermark state of the encrypted form. Host lists, account types,\n"
           "security types, branches and login options are edited there: Preview shows what\n"
           "'hosts set', 'records set' or 'options set' shows with --dry-run, Save writes as\n"
           "they do (under the lock, refusing values the document cannot hold, at their cell).\n"
           "A save is refused when FILE changed since the page loaded it.\n"
           "\n"
           "It prints one address with a new random token; only a browser that opened it is\n"
           "served. It serves until Ctrl-C (or the console is closed).\n"
           "\n"
           "  --port N        listen on port N (default: a free port)\n"
           "  --password PW   the password of an encrypted document (or VELMORA_PASSWORD);\n"
           "                  never shown on the page\n"
           "  --backup        saves keep the previous file as FILE.bak (the page can change it)\n"
           "  --open          open the address in the system's browser\n"
           "\n"
           "Examples:\n"
           "  velmora serve broker.xml --open\n"
           "  velmora serve broker.xmb --port 8080\n";
}

int RunServe(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args,
                        {kPasswordOption, {"--port", true}, {"--open", false}, {"--backup", false}},
                        parsed, &error))
        return UsageError("serve", error);
    if (parsed.help) {
        std::fputs(ServeHelp(), stdout);
        return kExitSuccess;
    }
    if (parsed.positionals.size() != 1)
        return UsageError("serve",
                          parsed.positionals.empty() ? "missing FILE" : "expects one FILE");
    unsigned port = 0;
    if (const std::string* text = parsed.Value("--port")) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(text->c_str(), &end, 10);
        if (text->empty() || (*text)[0] == '-' || end == nullptr || *end != '\0' || value > 65535)
            return UsageError("serve",
                              "--port takes a number from 0 to 65535, not \"" + *text + "\"");
        port = static_cast<unsigned>(value);
    }

    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    ServedDocument document(parsed.positionals[0], password, parsed.Has("--backup"));
    ForgetPassword(password);
    const int probed = document.Probe();
    if (probed != kExitSuccess)
        return probed;

    std::string token = MakeServeToken();
    const PasswordGuard forgetToken(token);
    if (token.empty())
        return Fail("the system gave no random numbers for the page's token");

    // The watch starts before any other thread, so that the signals reach only it.
    platform::InterruptWatch watch;
    ServeApp app(document, token);
    LocalHttpServer server(app, HttpLimits());
    if (!server.Listen(port, &error))
        return Fail("cannot listen on " + error);
    app.Bind(server.Port());
    if (!watch.Start(StopServer, &server))
        return Fail("cannot watch for Ctrl-C; not serving");

    const std::string url =
        "http://127.0.0.1:" + std::to_string(server.Port()) + "/?token=" + token;
    std::printf("velmora serve: %s\n", document.ShownPath().c_str());
    std::printf("%s\n", url.c_str());
    std::printf("Open that address in a browser on this machine; Ctrl-C ends the server.\n");
    std::fflush(stdout);
    if (parsed.Has("--open") && !platform::OpenInBrowser(url.c_str()))
        std::fprintf(stderr, "velmora: no browser could be started: open the address by hand\n");
    server.Run();
    std::printf("velmora serve: stopped\n");
    std::fflush(stdout);
    watch.Finished();
    return kExitSuccess;
}

}  // namespace tool
}  // namespace velmora
