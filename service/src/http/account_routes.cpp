/*
 * Answers registration, sign-in, sign-out and current-user requests. Each handler reads what it
 * needs from the request, calls the account service and turns the outcome into a response. The
 * first step that fails ends the handler with that step's error, so the service is never asked to
 * register or sign in with a body that did not parse.
 */
#include "http/account_routes.h"

#include "http/account_json.h"
#include "http/bearer_auth.h"
#include "http/error_reply.h"
#include "http/reply.h"
#include "http/request_body.h"

namespace orvane::service {

namespace {

struct Credentials {
    std::string email;
    std::string password;
};

// The email is read first, so when both fields are bad the error is the email's.
Result<Credentials> read_credentials(const nlohmann::json& body) {
    auto email = required_string(body, "email");
    if (!email)
        return email.error();
    auto password = required_string(body, "password");
    if (!password)
        return password.error();
    return Credentials{std::move(email.value()), std::move(password.value())};
}

} // namespace

Response post_register(const Request& req, accounts::AccountService& accounts) {
    auto body = parse_json_object(req);
    if (!body)
        return reply_failure(body.error());
    auto credentials = read_credentials(body.value());
    if (!credentials)
        return reply_failure(credentials.error());
    auto name = optional_string(body.value(), "name");
    // Tests whether reading the field failed; the value itself is passed on to the service as it
    // is.
    if (!name)
        return reply_failure(name.error());

    // Registration also signs the account in, so the 201 reply carries a token and no second
    // request is needed.
    auto signed_in = accounts.register_account(credentials->email, credentials->password,
                                               std::move(name.value()), req.remote_addr);
    if (!signed_in)
        return reply_failure(signed_in.error());
    return reply_json(201, to_json(signed_in.value()));
}

Response post_auth_token(const Request& req, accounts::AccountService& accounts) {
    auto body = parse_json_object(req);
    if (!body)
        return reply_failure(body.error());
    auto credentials = read_credentials(body.value());
    if (!credentials)
        return reply_failure(credentials.error());

    auto signed_in = accounts.sign_in(credentials->email, credentials->password, req.remote_addr);
    if (!signed_in)
        return reply_failure(signed_in.error());
    return reply_json(200, to_json(signed_in.value()));
}

Response post_auth_signout(const Request& req, accounts::AccountService& accounts) {
    const auto token = bearer_token(req);
    if (!token)
        return reply_failure(token.error());
    // The token goes straight to sign_out() without authenticate_request() first, so the service's
    // own answer decides between 204 and an error.
    if (auto signed_out = accounts.sign_out(token.value()); !signed_out)
        return reply_failure(signed_out.error());
    Response no_content;
    no_content.status = 204;
    return no_content;
}

Response get_auth_me(const Request& req, accounts::AccountService& accounts) {
    auto user = authenticate_request(req, accounts);
    if (!user)
        return reply_failure(user.error());
    return reply_json(200, {{"user", to_json(user.value())}});
}

} // namespace orvane::service
