// The bridge codec and router with the grant: any message decodes or is refused with a
// text, a refused caller never reaches a service, every call is answered once, and an
// answer's wire text reads back as the value it encodes; judging the caller during the
// decoding agrees with the grant's word on the decoded call.
#include "core/bridge_codec.h"
#include "core/bridge_router.h"
#include "core/grant.h"
#include "core/service_registry.h"
#include "fuzz_check.h"

#include <memory>

using namespace orvane;

namespace {

// Answers every granted operation with its own arguments.
class EchoService final : public Service {
  public:
    std::vector<std::string> operations() const override {
        return {"opener.open_url", "http.fetch", "notification.notify"};
    }
    void call(std::string_view, const nlohmann::json& args, Reply reply) override {
        ++calls;
        reply(args);
    }
    int calls = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static const Grant grant("main", {"orvane://app"});
    static ServiceRegistry* registry = [] {
        auto* r = new ServiceRegistry;
        r->add(std::make_unique<EchoService>());
        return r;
    }();
    static EchoService* echo = static_cast<EchoService*>(registry->find("http.fetch"));
    static const BridgeRouter router(*registry, grant);

    const std::string_view text = fuzz::as_text(data, size);
    auto call = decode_bridge_message(text, 1u << 20);
    // Judging the caller while decoding agrees with judging the decoded call afterwards.
    const auto admit = [](std::string_view url, bool top, std::string_view op) {
        return grant.check(CallContext{"main", std::string(url), top}, op);
    };
    auto judged = decode_bridge_message(text, admit, 1u << 20);
    if (!call) {
        FUZZ_CHECK(!call.error().message.empty());
        FUZZ_CHECK(!judged.ok());
        return 0;
    }
    {
        const auto refusal =
            grant.check(CallContext{"main", call.value().frame_url, call.value().is_top_frame},
                        call.value().op);
        FUZZ_CHECK(judged.ok() == !refusal.has_value());
        if (refusal)
            FUZZ_CHECK(judged.error().message == refusal->message);
        else
            FUZZ_CHECK(judged.value().args == call.value().args);
    }
    FUZZ_CHECK(call.value().args.is_object());
    const CallContext context{"main", call.value().frame_url, call.value().is_top_frame};
    const bool granted = !grant.check(context, call.value().op).has_value();
    const int before = echo->calls;
    int answers = 0;
    std::optional<Result<nlohmann::json>> answer;
    router.dispatch(context, call.value().op, call.value().args, [&](Result<nlohmann::json> r) {
        ++answers;
        answer.emplace(std::move(r));
    });
    FUZZ_CHECK(answers == 1);
    FUZZ_CHECK(echo->calls - before <= (granted ? 1 : 0));
    if (answer->ok()) {
        const std::string wire = encode_bridge_value(answer->value());
        const auto back = nlohmann::json::parse(wire, nullptr, false);
        FUZZ_CHECK(!back.is_discarded());
        FUZZ_CHECK(back == answer->value());
    }
    return 0;
}
