/*
 * Hashes passwords and checks them with libsodium, letting only a fixed number of these
 * computations run at once. hash and verify each hold a slot of one shared semaphore while
 * libsodium works, and wait when none is free. verify_nothing goes through the same two methods,
 * using a hash made once from random bytes and then kept.
 */
#include "accounts/password_hasher.h"

#include <sodium.h>

#include <stdexcept>

namespace orvane::service::accounts {

// Holds one slot for the length of a scope, so early returns and exceptions give it back too.
class PasswordHasher::Slot {
  public:
    explicit Slot(std::counting_semaphore<>& slots) : m_slots(slots) { m_slots.acquire(); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { m_slots.release(); }

  private:
    std::counting_semaphore<>& m_slots;
};

PasswordHasher::PasswordHasher(int max_concurrent_hashes) : m_slots(max_concurrent_hashes) {
    // Only a negative result is a failure: sodium_init returns 1 when the library was already
    // initialised.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium failed to initialise");
}

std::optional<std::string> PasswordHasher::hash(std::string_view password) {
    char encoded[crypto_pwhash_STRBYTES];
    Slot slot(m_slots);
    if (crypto_pwhash_str_alg(
            encoded, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(encoded);
}

bool PasswordHasher::verify(std::string_view encoded_hash, std::string_view password) {
    const std::string stored(encoded_hash); // crypto_pwhash_str_verify wants a C string
    Slot slot(m_slots);
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::verify_nothing(std::string_view password) {
    // hash has given its slot back before verify takes one, so a single slot is enough; holding
    // one across both calls would then deadlock.
    std::call_once(m_decoy_once, [this] {
        unsigned char random[16];
        randombytes_buf(random, sizeof random);
        m_decoy_hash =
            hash(std::string_view(reinterpret_cast<char*>(random), sizeof random)).value_or("");
    });
    if (!m_decoy_hash.empty())
        (void)verify(m_decoy_hash, password);
}

} // namespace orvane::service::accounts
