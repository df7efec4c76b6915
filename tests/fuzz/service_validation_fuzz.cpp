// The service's request bodies and checks: a JSON body is read member by member, and
// every normal form is stable (normalising twice gives what once gave).
#include "core/validation.h"
#include "fuzz_check.h"
#include "http/request_body.h"

using namespace orvane::service;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto text = orvane::fuzz::as_text(data, size);
    Request req;
    req.body = std::string(text);
    if (auto body = parse_json_object(req)) {
        for (const char* name : {"email", "password", "name", "symbol", "notes", "purchasedAt"}) {
            (void)required_string(body.value(), name);
            (void)optional_string(body.value(), name);
        }
        for (const char* name : {"shares", "costBasis"})
            if (auto number = required_number(body.value(), name)) {
                (void)check_shares(number.value());
                (void)check_cost_basis(number.value());
            }
    }

    (void)utf8_length(text);
    (void)check_password(text);
    // Any day at all: the check against today must not change what a second pass gives.
    constexpr std::int64_t kNow = 1797433200;
    if (auto day = normalize_purchased_at(text, kNow)) {
        auto again = normalize_purchased_at(day.value(), kNow);
        FUZZ_CHECK(again && again.value() == day.value());
    }
    (void)is_iso8601_time(text);
    if (auto email = normalize_email(text)) {
        auto again = normalize_email(email.value());
        FUZZ_CHECK(again && again.value() == email.value());
    }
    if (auto symbol = normalize_symbol(text)) {
        auto again = normalize_symbol(symbol.value());
        FUZZ_CHECK(again && again.value() == symbol.value());
        FUZZ_CHECK(!symbol.value().empty() && symbol.value().size() <= kMaxSymbolChars * 4);
    }
    if (auto name = normalize_name(std::string(text)); name && name.value()) {
        auto again = normalize_name(*name.value());
        FUZZ_CHECK(again && again.value() == name.value());
    }
    if (auto notes = normalize_notes(std::string(text)); notes && notes.value()) {
        auto again = normalize_notes(*notes.value());
        FUZZ_CHECK(again && again.value() == notes.value());
    }
    return 0;
}
