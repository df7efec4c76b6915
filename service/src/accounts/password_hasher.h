#pragma once
// Argon2id password hashes (libsodium, interactive limits). Each hash costs tens of
// milliseconds and 64 MiB, so only a few run at once; further callers wait for a slot.
// Thread rule: safe from any thread.
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

namespace orvane::service::accounts {

class PasswordHasher {
  public:
    explicit PasswordHasher(int max_concurrent_hashes);

    // The encoded hash (algorithm, parameters, salt and digest), or nothing when the
    // machine has no memory for it.
    std::optional<std::string> hash(std::string_view password);
    // Constant-time check of a password against an encoded hash.
    bool verify(std::string_view encoded_hash, std::string_view password);
    // Spends the time of one verification, so that an unknown e-mail is not told apart from
    // a wrong password by how long the answer takes.
    void verify_nothing(std::string_view password);

  private:
    class Slot;

    std::counting_semaphore<> m_slots;
    std::once_flag m_decoy_once;
    std::string m_decoy_hash;
};

} // namespace orvane::service::accounts
