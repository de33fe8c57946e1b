// The HTTP side of "velmora serve": a small server on the loopback addresses only (127.0.0.1
// and ::1, one port), built on Boost.Beast, that hands each whole request to a handler and
// writes back what it answers. It keeps the limits of a local server: a bounded header and
// body, a bounded number of open connections and of requests on each, an idle timeout; a
// request that does not parse is answered with 400 and its connection closed, and the
// server goes on serving the others. One thread runs everything, so the handler is never
// called twice at once.
#ifndef VELMORA_TOOLS_SERVE_SERVE_HTTP_H
#define VELMORA_TOOLS_SERVE_SERVE_HTTP_H

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace tool {

struct HttpRequestData {
    std::string method;  // "GET", "POST", ...
    std::string target;  // as sent: "/api/document", "/?token=..."
    std::string host;    // the Host header ("" when absent)
    std::string origin;
    std::string contentType;
    std::string cookie;
    std::string body;
};

struct HttpResponseData {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // beside the server's own
};

class HttpHandler {
public:
    virtual ~HttpHandler() = default;
    virtual HttpResponseData Handle(const HttpRequestData& request) = 0;
};

struct HttpLimits {
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxBodyBytes = 2 * 1024 * 1024;
    int maxConnections = 32;
    int maxRequestsPerConnection = 1000;
    int idleSeconds = 30;
};

class LocalHttpServer {
public:
    LocalHttpServer(HttpHandler& handler, const HttpLimits& limits);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Listens on 127.0.0.1 at port (0: a free one) and on ::1 at the same port where the
    // system has IPv6. false with *error when 127.0.0.1 cannot be had.
    bool Listen(unsigned port, std::string* error);
    unsigned Port() const;
    // Serves until Stop; the open connections are closed on the way out.
    void Run();
    // Safe from any thread, also before Run.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tool
}  // namespace velmora

#endif
