/*
 * Makes the token of a server run and decides for each request whether it may be served. Admit
 * goes from the cheap, general tests to those for writes, and the first that fails fills in the
 * answer. The redirect that hands out the cookie leaves by the same way, so false means "send this
 * answer" and not always a denial. Admit changes nothing in the guard, so no request affects the
 * verdict on a later one.
 */
#include "tools/serve/serve_guard.h"

#include <cstring>

#include "crypto/secure_clear.h"
#include "platform/random_source.h"
#include "support/text.h"

namespace velmora {
namespace tool {

namespace {

// The message goes into the JSON unescaped, so it must hold no quotes, backslashes or control
// characters; the callers here pass fixed texts.
HttpResponseData Refusal(int status, const std::string& message) {
    HttpResponseData res;
    res.status = status;
    res.body = "{\"error\":\"" + message + "\"}\n";
    return res;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Blank text has to return here: substr would throw when given npos as its start.
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The value of name in a query ("a=1&token=..."); false when it is not there.
bool QueryValue(const std::string& query, const std::string& name, std::string* value) {
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        // The whole key must equal name, so "tokens=1" is no match for "token"; the first match
        // wins and its value is not percent-decoded. In "a=1&token=ff" the first pair ends at 3,
        // the next starts at 4, and the value is "ff".
        if (equals != std::string::npos && pair.compare(0, equals, name) == 0) {
            *value = pair.substr(equals + 1);
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The value of the cookie name in a Cookie header ("a=1; velmora_token_8080=..."); false
// when it is not there.
bool CookieValue(const std::string& header, const std::string& name, std::string* value) {
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string::npos)
            end = header.size();
        // Cookies are parted by "; ", so without the trim each name after the first would begin
        // with a space and never match.
        const std::string pair = Trim(header.substr(start, end - start));
        const size_t equals = pair.find('=');
        if (equals != std::string::npos && pair.compare(0, equals, name) == 0) {
            *value = pair.substr(equals + 1);
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string MakeServeToken() {
    unsigned char bytes[kServeTokenBytes];
    if (!platform::FillRandomBytes(bytes, sizeof(bytes)))
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    // Two digits for each byte, high half first: 0x3f gives "3f", and 32 bytes give 64 characters.
    for (unsigned char b : bytes) {
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 15]);
    }
    SecureClear(bytes, sizeof(bytes));
    return token;
}

// m_cookieName is built from m_port, which works because m_port is declared before it; members are
// initialised in the order of their declaration.
RequestGuard::RequestGuard(const std::string& token, unsigned port)
    : m_token(token), m_port(std::to_string(port)), m_cookieName("velmora_token_" + m_port) {}

// Overwrites the guard's own copy of the token before its memory is released; copies held
// elsewhere are not touched.
RequestGuard::~RequestGuard() {
    if (!m_token.empty())
        SecureClear(&m_token[0], m_token.size());
}

std::string RequestGuard::PathOf(const std::string& target) {
    return target.substr(0, target.find('?'));
}

bool RequestGuard::HostAllowed(const std::string& host) const {
    for (const char* name : {"127.0.0.1:", "[::1]:", "localhost:"}) {
        const std::string allowed = name + m_port;
        // The port is part of the match, so a bare "localhost" is refused. The lengths are
        // compared as well because the comparison of C strings would end at a NUL inside host.
        if (host.size() == allowed.size() && EqualsIgnoreAsciiCase(host.c_str(), allowed.c_str()))
            return true;
    }
    return false;
}

bool RequestGuard::TokenMatches(const std::string& given) const {
    // Without the test for an empty token, a guard made after the random source failed would
    // accept an empty cookie.
    if (m_token.empty() || given.size() != m_token.size())
        return false;
    // Differing bits pile up in differs and the loop has no early exit; returning at the first
    // difference would make the time depend on its position.
    unsigned char differs = 0;
    for (size_t i = 0; i < given.size(); ++i)
        differs |= static_cast<unsigned char>(given[i] ^ m_token[i]);
    return differs == 0;
}

bool RequestGuard::Admit(const HttpRequestData& request, HttpResponseData* refusal) const {
    if (!HostAllowed(request.host)) {
        *refusal = Refusal(403,
                           "this server answers only to 127.0.0.1, [::1] or localhost "
                           "with its own port");
        return false;
    }
    // HEAD counts as reading and skips the origin and type checks below, so whatever answers GET
    // or HEAD must not write.
    const bool reading = request.method == "GET" || request.method == "HEAD";
    if (!reading && request.method != "POST") {
        *refusal = Refusal(405, "method not allowed");
        refusal->headers.emplace_back("Allow", "GET, HEAD, POST");
        return false;
    }
    // A token in the query is accepted on "/" alone and only for reading. Anywhere else it is
    // refused, even if the cookie is right.
    const size_t question = request.target.find('?');
    std::string fromUrl;
    if (question != std::string::npos &&
        QueryValue(request.target.substr(question + 1), "token", &fromUrl)) {
        // The printed address: the token becomes the cookie, and the address drops it.
        if (!reading || PathOf(request.target) != "/" || !TokenMatches(fromUrl)) {
            *refusal = Refusal(403, "wrong or missing token");
            return false;
        }
        // 303 makes the browser fetch "/" with GET, now with the cookie. Body and headers are
        // emptied first, as the caller's object may hold earlier values.
        refusal->status = 303;
        refusal->body.clear();
        refusal->contentType = "text/plain; charset=utf-8";
        refusal->headers.clear();
        refusal->headers.emplace_back("Location", "/");
        refusal->headers.emplace_back(
            "Set-Cookie", m_cookieName + "=" + m_token + "; Path=/; HttpOnly; SameSite=Strict");
        return false;
    }
    std::string fromCookie;
    if (!CookieValue(request.cookie, m_cookieName, &fromCookie) || !TokenMatches(fromCookie)) {
        *refusal = Refusal(403, "wrong or missing token: open the address velmora serve printed");
        return false;
    }
    if (reading)
        return true;
    if (request.origin.empty() || request.origin != "http://" + request.host) {
        *refusal = Refusal(403, "a write must come from the page's own origin");
        return false;
    }
    // Parameters are cut off first, so "application/json; charset=utf-8" passes.
    const std::string type = Trim(request.contentType.substr(0, request.contentType.find(';')));
    if (!EqualsIgnoreAsciiCase(type.c_str(), "application/json")) {
        *refusal = Refusal(415, "a write sends JSON (Content-Type: application/json)");
        return false;
    }
    return true;
}

}  // namespace tool
}  // namespace velmora
