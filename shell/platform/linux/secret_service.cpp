/*
 * Translates the bridge's secret operations into keyring calls and their results into JSON
 * replies. The name is checked before the operation is chosen, so a missing or empty name is
 * answered at once and the keyring is not touched. Past the checks, the reply comes later, from
 * the keyring's callback.
 */
#include "secret_service.h"

#include "core/bridge_operations.h"
#include "core/service_args.h"
#include "secret_keyring.h"

namespace orvane {
namespace {

class SecretService final : public Service {
  public:
    explicit SecretService(SecretKeyring keyring) : m_keyring(std::move(keyring)) {}

    std::vector<std::string> operations() const override {
        return offered_operations(kSecretsPermissions);
    }

    void call(std::string_view op, const nlohmann::json& args, Reply reply) override {
        auto name = required_string(args, "name", op);
        if (!name)
            return reply(name.error());
        if (name.value().empty())
            return reply(make_error(std::string(op) + ": 'name' must not be empty"));

        if (op == ops::kSecretsGet) {
            // The callback holds its own copy of reply, since call returns before the keyring
            // answers.
            m_keyring.lookup(name.value(), [reply](Result<std::optional<std::string>> r) {
                if (!r)
                    return reply(r.error());
                // A name with no secret gives null, while a stored empty string gives "".
                reply(r.value() ? nlohmann::json(*r.value()) : nlohmann::json(nullptr));
            });
        } else if (op == ops::kSecretsSet) {
            auto value = required_string(args, "value", op);
            if (!value)
                return reply(value.error());
            m_keyring.store(name.value(), value.value(), [reply](Result<bool> r) {
                reply(r ? Result<nlohmann::json>(nlohmann::json(nullptr))
                        : Result<nlohmann::json>(r.error()));
            });
        } else if (op == ops::kSecretsDelete) {
            // Whether anything was removed is not passed on: deleting an absent name also replies
            // null.
            m_keyring.clear(name.value(), [reply](Result<bool> r) {
                reply(r ? Result<nlohmann::json>(nlohmann::json(nullptr))
                        : Result<nlohmann::json>(r.error()));
            });
        } else {
            reply(make_error("unknown operation " + std::string(op)));
        }
    }

  private:
    SecretKeyring m_keyring;
};

} // namespace

std::unique_ptr<Service> make_secret_service(SecretKeyring keyring) {
    return std::make_unique<SecretService>(std::move(keyring));
}

} // namespace orvane
