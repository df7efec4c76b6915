/*
 * Checks the interface's HTTP calls and passes them on to the worker, which gives the answers. A
 * fetch is validated in full and turned into a RequestSpec before the worker sees it; a data: URL
 * is decoded here and takes a shorter path. The other operations name an existing resource by its
 * rid and are only routed. Bad input is answered at once with an error, so the reply goes either
 * to an error here or to the worker.
 */
#include "http_service.h"

#include "cookie_jar.h"
#include "core/base64.h"
#include "core/bridge_operations.h"
#include "core/http_data_url.h"
#include "core/http_request_rules.h"
#include "core/http_url.h"
#include "http_worker.h"

namespace orvane::net {
namespace {

using nlohmann::json;

// The JSON library stores an integer as signed or unsigned depending on how the value was made, so
// both are accepted: 5 passes either way, while -1 and 1.5 fail.
bool is_count(const json& value) {
    return value.is_number_unsigned() || (value.is_number_integer() && value.get<long long>() >= 0);
}

Result<std::uint64_t> rid_of(const json& args, std::string_view op) {
    const auto it = args.find("rid");
    if (it == args.end() || !is_count(*it))
        return make_error(std::string(op) + ": 'rid' must be a resource id");
    return it->get<std::uint64_t>();
}

// Absent or null headers give an empty list. Order and repeated names are kept:
// [["A","1"],["A","2"]] gives two entries. One malformed pair refuses the whole list.
Result<HeaderList> headers_of(const json& args) {
    HeaderList out;
    const auto it = args.find("headers");
    if (it == args.end() || it->is_null())
        return out;
    if (!it->is_array())
        return make_error("http.fetch: 'headers' must be a list of [name, value] pairs");
    for (const auto& pair : *it) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            return make_error("http.fetch: 'headers' must be a list of [name, value] pairs");
        out.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
    return out;
}

// Optional items the interface never sets; checked all the same.
std::optional<Error> read_options(const json& args, RequestSpec& spec) {
    // Absent or null keeps the RequestSpec default of 10. A value of 0 passes and makes the
    // transfer leave redirects unfollowed, so the 3xx response itself becomes the answer.
    if (const auto it = args.find("maxRedirections"); it != args.end() && !it->is_null()) {
        if (!is_count(*it))
            return make_error("http.fetch: 'maxRedirections' must be a whole number");
        spec.max_redirections = it->get<long>();
    }
    // Left unset, the transfer applies its own very long connect limit instead of libcurl's
    // default.
    if (const auto it = args.find("connectTimeout"); it != args.end() && !it->is_null()) {
        if (!is_count(*it))
            return make_error("http.fetch: 'connectTimeout' must be milliseconds");
        spec.connect_timeout_ms = it->get<long>();
    }
    // A page-chosen proxy or certificate relaxation would carry an admitted URL (and the
    // jar's cookies) to an address the allow-list never judged: refused outright. The
    // environment's proxy settings still apply.
    if (const auto it = args.find("proxy"); it != args.end() && !it->is_null())
        return make_error("http.fetch: a proxy cannot be chosen by the caller");
    if (const auto it = args.find("danger"); it != args.end() && !it->is_null()) {
        if (!it->is_object())
            return make_error("http.fetch: 'danger' must be an object");
        // Only an absent, null or false flag passes; any other value, even 0 or a string, is
        // refused rather than read as false.
        for (const char* key : {"acceptInvalidCerts", "acceptInvalidHostnames"}) {
            const auto flag = it->find(key);
            if (flag == it->end() || flag->is_null() || *flag == false)
                continue;
            return make_error("http.fetch: server certificates are always verified; '" +
                              std::string(key) + "' is refused");
        }
    }
    return std::nullopt;
}

class HttpService final : public Service {
  public:
    // Members are built in declaration order. The jar comes before the worker because its
    // constructor starts libcurl, which has to happen before the worker thread runs; when the
    // cookie file cannot be opened it throws and no worker is created.
    HttpService(const HttpServiceConfig& config, Dispatcher& dispatcher)
        : m_allow_list(config.allow_list), m_rules{config.origin, config.user_agent.empty()
                                                                      ? default_user_agent()
                                                                      : config.user_agent},
          m_jar(config.cookie_file), m_worker(m_jar, dispatcher, config.unsent_limit) {}

    std::vector<std::string> operations() const override {
        return offered_operations(kHttpClientPermissions);
    }

    void call(std::string_view op, const json& args, Reply reply) override {
        if (!args.is_object())
            return reply(make_error(std::string(op) + ": arguments must be an object"));
        // Handled before the rid check, because a fetch creates the resource and has no rid to
        // give yet.
        if (op == ops::kHttpFetch)
            return open(args, reply);
        // Read before the operation is matched, so an unknown operation without a valid rid gets
        // the rid error, not the "unknown operation" one.
        auto rid = rid_of(args, op);
        if (!rid)
            return reply(rid.error());
        if (op == ops::kHttpFetchSend)
            return m_worker.send(rid.value(), std::move(reply));
        if (op == ops::kHttpFetchReadBody)
            return m_worker.read_body(rid.value(), std::move(reply));
        if (op == ops::kHttpFetchCancel)
            return m_worker.cancel(rid.value(), std::move(reply));
        if (op == ops::kHttpFetchCancelBody)
            return m_worker.cancel_body(rid.value(), std::move(reply));
        reply(make_error("unknown operation " + std::string(op)));
    }

  private:
    static std::string default_user_agent() {
        return std::string("libcurl/") + curl_version_info(CURLVERSION_NOW)->version;
    }

    // Validates step by step and answers with the first error found, so the worker is reached only
    // with a complete request.
    void open(const json& args, const Reply& reply) {
        auto url_text = args.find("url");
        if (url_text == args.end() || !url_text->is_string())
            return reply(make_error("http.fetch: 'url' must be a string"));
        const std::string url = url_text->get<std::string>();
        auto scheme = url_scheme(url);
        if (!scheme)
            return reply(make_error("http.fetch: " + scheme.error().message));
        // Answered from the URL's own bytes without a connection, so the allow-list, method,
        // headers and options are not looked at.
        if (scheme.value() == "data") {
            auto body = decode_data_url(url);
            if (!body)
                return reply(make_error("http.fetch: " + body.error().message));
            return m_worker.open_local(url, std::move(body.value()), reply);
        }
        if (scheme.value() != "http" && scheme.value() != "https")
            return reply(make_error("http.fetch: unsupported URL scheme: " + scheme.value()));
        auto parsed = parse_http_url(url);
        if (!parsed)
            return reply(make_error("http.fetch: " + parsed.error().message));
        // Judges the parsed URL, the same value that is serialised into the request below. Sending
        // the caller's text instead could let libcurl read another host than the one admitted.
        if (!m_allow_list.admits(parsed.value()))
            return reply(make_error("http.fetch: URL not allowed by the HTTP allow-list: " + url));

        RequestSpec spec;
        spec.url = parsed.value().serialize();
        auto method_text = args.find("method");
        // A missing or non-string method counts as GET instead of being an error.
        auto method = normalize_method(method_text != args.end() && method_text->is_string()
                                           ? method_text->get<std::string>()
                                           : std::string("GET"));
        if (!method)
            return reply(make_error("http.fetch: " + method.error().message));
        spec.method = method.value();

        // Absent or null data leaves the body unset, which differs from an empty body: a GET with
        // no body goes out as a plain GET, while one with an empty body is sent as a custom
        // request with a body size of 0.
        if (const auto data = args.find("data"); data != args.end() && !data->is_null()) {
            if (!data->is_string())
                return reply(make_error("http.fetch: 'data' must be base64 text or null"));
            auto bytes = base64_decode(data->get<std::string>());
            if (!bytes)
                return reply(make_error("http.fetch: 'data': " + bytes.error().message));
            spec.body = std::move(bytes.value());
        }
        auto given = headers_of(args);
        if (!given)
            return reply(given.error());
        // Comes after the body is decoded, since the outgoing headers depend on the method and on
        // whether there is a body.
        auto headers = outgoing_headers(spec.method, given.value(), spec.body.has_value(), m_rules);
        if (!headers)
            return reply(make_error("http.fetch: " + headers.error().message));
        spec.headers = std::move(headers.value());
        if (auto error = read_options(args, spec))
            return reply(*error);
        // The reply goes along with the request, as the answer now comes from the worker.
        m_worker.open(std::move(spec), reply);
    }

    const HttpAllowList m_allow_list;
    const RequestRules m_rules;
    CookieJar m_jar;
    HttpWorker m_worker; // after the jar: stops before it
};

} // namespace

std::unique_ptr<Service> make_http_service(const HttpServiceConfig& config,
                                           Dispatcher& dispatcher) {
    return std::make_unique<HttpService>(config, dispatcher);
}

} // namespace orvane::net
