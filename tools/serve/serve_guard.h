// What every request to "velmora serve" must show before it is served, checked in this
// order:
//   1. Host names this server: "127.0.0.1:PORT", "[::1]:PORT" or "localhost:PORT". Any other
//      name is refused, so that a site whose name was made to resolve to 127.0.0.1 (DNS
//      rebinding) cannot read the page as its own.
//   2. The token. The address the server prints carries it once ("/?token=..."): that
//      request gets it back as a cookie (HttpOnly, SameSite=Strict, named for the port, as
//      cookies are shared between the ports of one host) and is sent on to "/", so the token
//      leaves the address bar. Every other request must carry the cookie.
//   3. A writing request (POST) must come from the page's own origin ("http://" and its
//      Host) and say it sends JSON: a form of another site can do neither. GET and HEAD
//      write nothing; other methods are refused.
// Tokens are compared in time that does not depend on where they differ.
#ifndef VELMORA_TOOLS_SERVE_SERVE_GUARD_H
#define VELMORA_TOOLS_SERVE_SERVE_GUARD_H

#include <string>

#include "tools/serve/serve_http.h"

namespace velmora {
namespace tool {

// Bytes of the token: 256 bits.
constexpr size_t kServeTokenBytes = 32;

// A new token in hexadecimal from the system's random generator; empty when it gave none.
std::string MakeServeToken();

class RequestGuard {
public:
    RequestGuard(const std::string& token, unsigned port);
    ~RequestGuard();

    // True when request may be served; otherwise *refusal holds the answer to give.
    bool Admit(const HttpRequestData& request, HttpResponseData* refusal) const;

    // The path of the target without its query ("/api/document").
    static std::string PathOf(const std::string& target);

private:
    bool HostAllowed(const std::string& host) const;
    bool TokenMatches(const std::string& given) const;

    std::string m_token;
    std::string m_port;
    std::string m_cookieName;
};

}  // namespace tool
}  // namespace velmora

#endif
