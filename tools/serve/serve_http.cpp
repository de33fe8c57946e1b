/*
 * Serves HTTP on the loopback addresses with Boost.Beast, handing each parsed request to the
 * handler and writing back its answer. Listen opens the acceptors and must come before Run, which
 * starts an accept loop on each open one and then blocks in the io_context. An accepted socket
 * becomes a Connection that reads, answers and reads again until keep-alive ends, kept alive by
 * the shared pointers in its pending callbacks. The connection count and the stopping flag have no
 * lock: they are touched only in callbacks of the io_context, which is meant to run on one thread.
 */
#include "tools/serve/serve_http.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/optional.hpp>

namespace velmora {
namespace tool {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// The headers of every answer: nothing is cached, sniffed, framed or sent on as a referrer,
// and the page may load only what it is served from here.
void AddCommonHeaders(http::response<http::string_body>& res) {
    res.set(http::field::server, "velmora");
    res.set(http::field::cache_control, "no-store");
    res.set("X-Content-Type-Options", "nosniff");
    res.set("X-Frame-Options", "DENY");
    res.set("Referrer-Policy", "no-referrer");
    // default-src also governs scripts and styles, so inline ones in a page do not run; data:
    // addresses are open to images only.
    res.set("Content-Security-Policy",
            "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; form-action "
            "'none'; base-uri 'none'");
}

std::string ErrorBody(const char* message) {
    return std::string("{\"error\":\"") + message + "\"}\n";
}

}  // namespace

struct LocalHttpServer::Impl {
    Impl(HttpHandler& h, const HttpLimits& l) : handler(h), limits(l), v4(io), v6(io) {}
    // The connections still open when the server stops go with the io_context, and count
    // themselves out of open on the way: open and stopping outlive it.

    class Connection;

    void Accept(tcp::acceptor& acceptor);

    // Held by reference, so the handler must outlive the server; the limits are copied.
    HttpHandler& handler;
    HttpLimits limits;
    int open = 0;  // connections being served
    bool stopping = false;
    unsigned port = 0;
    // Declared before the acceptors because they are built on it and must be destroyed ahead of
    // it.
    net::io_context io;
    tcp::acceptor v4;
    tcp::acceptor v6;
};

class LocalHttpServer::Impl::Connection
    : public std::enable_shared_from_this<LocalHttpServer::Impl::Connection> {
public:
    // Counted from construction to destruction, so a connection that is being refused takes up a
    // number too until it is gone.
    Connection(Impl& server, tcp::socket socket) : m_server(server), m_stream(std::move(socket)) {
        ++m_server.open;
    }
    ~Connection() { --m_server.open; }

    void Start() { Read(); }

    // A connection beyond the limit: told so, then closed.
    void Refuse() {
        Respond(http::status::service_unavailable, ErrorBody("too many connections"), false);
    }

private:
    void Read() {
        // A parser takes one message, so each request gets a fresh one, with its limits set before
        // any byte is parsed. m_buffer is kept instead, since it may already hold the start of the
        // next request.
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(m_server.limits.maxHeaderBytes));
        m_parser->body_limit(static_cast<std::uint64_t>(m_server.limits.maxBodyBytes));
        // One deadline covers the wait for a request and the reading of its header and body
        // together; data arriving in small pieces does not extend it.
        m_stream.expires_after(std::chrono::seconds(m_server.limits.idleSeconds));
        auto self = shared_from_this();
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        // The peer is gone, too slow, or the server is stopping, so there is nobody to answer.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == net::error::operation_aborted || ec == net::error::connection_reset ||
            ec == net::error::eof || m_server.stopping)
            return Close();
        // The limit errors come before the general test so that they get their own status. All of
        // these answers close the connection, because after a failed parse the start of the next
        // request is unknown.
        if (ec == http::error::body_limit)
            return Respond(http::status::payload_too_large, ErrorBody("request too large"), false);
        if (ec == http::error::header_limit)
            return Respond(http::status::request_header_fields_too_large,
                           ErrorBody("request header too large"), false);
        if (ec)
            return Respond(http::status::bad_request, ErrorBody("malformed request"), false);

        const http::request<http::string_body>& req = m_parser->get();
        // The handler sees plain strings and no Boost types. A header that was not sent arrives as
        // an empty string.
        HttpRequestData data;
        data.method = std::string(req.method_string());
        data.target = std::string(req.target());
        data.host = std::string(req[http::field::host]);
        data.origin = std::string(req[http::field::origin]);
        data.contentType = std::string(req[http::field::content_type]);
        data.cookie = std::string(req[http::field::cookie]);
        data.body = req.body();
        // With a limit of 3, requests 1 and 2 leave the connection open and the third closes it. A
        // request that asks to close is not counted, as the connection ends anyway.
        const bool keepAlive =
            req.keep_alive() && ++m_requests < m_server.limits.maxRequestsPerConnection;
        const bool head = req.method() == http::verb::head;
        // Runs inside this callback, so a slow handler holds up the other connections too.
        const HttpResponseData answer = m_server.handler.Handle(data);

        auto res = std::make_shared<http::response<http::string_body>>();
        res->version(req.version());
        res->result(static_cast<unsigned>(answer.status));
        AddCommonHeaders(*res);
        res->set(http::field::content_type, answer.contentType);
        // set replaces a header of the same name, so the handler's answer can override the common
        // ones; of two equal names in the answer only the last remains.
        for (const auto& header : answer.headers)
            res->set(header.first, header.second);
        // HEAD sends no body but must state the length GET would have. prepare_payload sets the
        // length from the empty body, so content_length has to correct it afterwards.
        res->body() = head ? std::string() : answer.body;
        res->prepare_payload();
        if (head)
            res->content_length(answer.body.size());
        // Comes after the version is set, since HTTP/1.0 and 1.1 express keep-alive differently in
        // the Connection header.
        res->keep_alive(keepAlive);
        Write(res, keepAlive);
    }

    void Respond(http::status status, const std::string& body, bool keepAlive) {
        // 11 means HTTP/1.1; here there may be no parsed request to take the version from.
        auto res = std::make_shared<http::response<http::string_body>>(status, 11);
        AddCommonHeaders(*res);
        res->set(http::field::content_type, "application/json; charset=utf-8");
        res->body() = body;
        res->prepare_payload();
        res->keep_alive(keepAlive);
        Write(res, keepAlive);
    }

    // async_write only refers to the message, so the callback holds res until the write is over.
    // The deadline starts anew, so time spent in the handler does not count against the write.
    void Write(const std::shared_ptr<http::response<http::string_body>>& res, bool keepAlive) {
        auto self = shared_from_this();
        m_stream.expires_after(std::chrono::seconds(m_server.limits.idleSeconds));
        http::async_write(m_stream, *res,
                          [self, res, keepAlive](beast::error_code ec, std::size_t) {
                              if (ec || !keepAlive || self->m_server.stopping)
                                  return self->Close();
                              self->Read();
                          });
    }

    // Errors are ignored because the peer may have closed already. The object itself goes when the
    // last callback lets go of its pointer.
    void Close() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.socket().close(ignored);
    }

    Impl& m_server;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    boost::optional<http::request_parser<http::string_body>> m_parser;
    int m_requests = 0;
};

void LocalHttpServer::Impl::Accept(tcp::acceptor& acceptor) {
    acceptor.async_accept([this, &acceptor](beast::error_code ec, tcp::socket socket) {
        // Closing an acceptor completes its pending accept with an error; without this test that
        // would be taken for a shortage and start the timer.
        if (stopping || !acceptor.is_open())
            return;
        if (ec) {
            // Out of descriptors or memory: tried again a little later rather than at once,
            // which would spin while the cause lasts.
            auto timer = std::make_shared<net::steady_timer>(io, std::chrono::milliseconds(100));
            // The callback holds the timer, whose destruction would otherwise cancel the wait at
            // once.
            timer->async_wait([this, &acceptor, timer](beast::error_code) {
                if (!stopping && acceptor.is_open())
                    Accept(acceptor);
            });
            return;
        }
        // Built before the test, so open already includes it: with a limit of 2 the third
        // connection makes open 3 and is refused.
        auto connection = std::make_shared<Connection>(*this, std::move(socket));
        if (open > limits.maxConnections)
            connection->Refuse();
        else
            connection->Start();
        Accept(acceptor);
    });
}

LocalHttpServer::LocalHttpServer(HttpHandler& handler, const HttpLimits& limits)
    : m_impl(new Impl(handler, limits)) {}

LocalHttpServer::~LocalHttpServer() = default;

// Each step runs only if the one before succeeded, so ec keeps the first failure for the message.
bool LocalHttpServer::Listen(unsigned port, std::string* error) {
    beast::error_code ec;
    tcp::acceptor& v4 = m_impl->v4;
    const tcp::endpoint loopback4(net::ip::address_v4::loopback(),
                                  static_cast<unsigned short>(port));
    v4.open(loopback4.protocol(), ec);
    if (!ec)
        v4.bind(loopback4, ec);
    if (!ec)
        v4.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error != nullptr)
            *error = "127.0.0.1 port " + std::to_string(port) + ": " + ec.message();
        return false;
    }
    // Port 0 lets the system choose, so the real number is read back here for the IPv6 socket and
    // for Port().
    m_impl->port = v4.local_endpoint().port();
    // ::1 on the same port where the system has it; 127.0.0.1 alone serves otherwise.
    const tcp::endpoint loopback6(net::ip::address_v6::loopback(),
                                  static_cast<unsigned short>(m_impl->port));
    tcp::acceptor& v6 = m_impl->v6;
    v6.open(loopback6.protocol(), ec);
    if (!ec)
        v6.set_option(net::ip::v6_only(true), ec);
    if (!ec)
        v6.bind(loopback6, ec);
    if (!ec)
        v6.listen(net::socket_base::max_listen_connections, ec);
    // A closed acceptor is how Run learns to leave IPv6 out; the failure is not reported.
    if (ec)
        v6.close(ec);
    return true;
}

// 0 until Listen has succeeded.
unsigned LocalHttpServer::Port() const { return m_impl->port; }

// Blocks until Stop takes effect; with no acceptor open and nothing posted it returns at once.
void LocalHttpServer::Run() {
    if (m_impl->v4.is_open())
        m_impl->Accept(m_impl->v4);
    if (m_impl->v6.is_open())
        m_impl->Accept(m_impl->v6);
    m_impl->io.run();
}

// Posted rather than done here, so that another thread may call it while Run works on the same
// members. Called before Run, it takes effect once Run starts. io.stop does not wait for answers
// still being written.
void LocalHttpServer::Stop() {
    Impl* impl = m_impl.get();
    net::post(impl->io, [impl]() {
        impl->stopping = true;
        beast::error_code ignored;
        impl->v4.close(ignored);
        impl->v6.close(ignored);
        impl->io.stop();
    });
}

}  // namespace tool
}  // namespace velmora
