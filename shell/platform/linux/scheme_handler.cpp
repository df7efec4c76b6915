/*
 * Answers the web view's requests for the private scheme out of an asset table. Registration hands
 * WebKit the table's address as user data, and WebKit passes it back with each request. A request
 * for another origin, or for a path the asset server rejects, finishes with a not-found error;
 * otherwise the bytes go out as a memory stream with status 200 and their content type.
 */
#include "scheme_handler.h"

#include "core/asset_server.h"
#include "core/grant.h"
#include "core/identity.h"
#include "gobject_ptr.h"

#include <string>

namespace orvane {
namespace {

void fail(WebKitURISchemeRequest* request, const std::string& message) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
    const auto& table = *static_cast<const AssetTable*>(data);
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    if (uri != kPrivateOrigin && !url_has_origin(uri, kPrivateOrigin)) {
        fail(request, "no such host: " + uri);
        return;
    }
    Result<ServedAsset> served = serve_asset(table, webkit_uri_scheme_request_get_path(request));
    if (!served) {
        fail(request, served.error().message);
        return;
    }
    // The bytes move to a heap string that the GBytes frees with its last reference. The stream
    // takes its own reference, so dropping ours below leaves the body alive until WebKit has read
    // it.
    auto* bytes = new std::string(std::move(served.value().bytes));
    GBytes* body = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        bytes);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
    const auto length = static_cast<gint64>(g_bytes_get_size(body));
    g_bytes_unref(body);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    // Points into served, which must therefore stay in scope until the response is finished. Only
    // its bytes were moved out above.
    const char* type = served.value().content_type.c_str();
    webkit_uri_scheme_response_set_content_type(response.get(), type);
    // The header makes the type visible to the page (fetch, XHR) as well as to the loader.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type);
    // The response takes ownership of the headers, so they are not freed here.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

void register_private_scheme(WebKitWebContext* context, const AssetTable& table) {
    const std::string scheme(kPrivateScheme);
    // The cast only fits the table into a gpointer; answer reads it as const again. No destroy
    // function is given, as the table is borrowed.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer,
                                           const_cast<AssetTable*>(&table), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
}

} // namespace orvane
