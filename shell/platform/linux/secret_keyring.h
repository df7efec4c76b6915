#pragma once
// The desktop keyring (Secret Service, through libsecret): secrets by name, in the
// default collection, under the schema "com.orvane.app.Secret". Calls are asynchronous
// and answer on the main thread; a keyring that does not answer within a few seconds
// fails the call, so no caller waits for ever.
// Thread rule: main thread only (callbacks run on the GLib main context), apart from connect.
#include "core/result.h"
#include "gobject_ptr.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

class SecretKeyring {
  public:
    using LookupDone = std::function<void(Result<std::optional<std::string>>)>;
    using ChangeDone = std::function<void(Result<bool>)>;

    explicit SecretKeyring(std::chrono::milliseconds limit = kLimit) : m_limit(limit) {}

    // Connects to the Secret Service and opens the session that secrets travel in, so that
    // the first call finds both ready; blocks for at most connect_limit, so not on the main
    // thread. A keyring that cannot be reached in that time is no error: each call then
    // tries on its own, within limit. The bound is short because a call that arrives first
    // waits for the connection.
    static SecretKeyring connect(std::chrono::milliseconds connect_limit = kConnectLimit,
                                 std::chrono::milliseconds limit = kLimit);

    // The secret stored under name, or nothing.
    void lookup(const std::string& name, LookupDone done) const;
    // Stores value under name, replacing any earlier one.
    void store(const std::string& name, const std::string& value, ChangeDone done) const;
    // Removes the secret; true when one was removed.
    void clear(const std::string& name, ChangeDone done) const;

  private:
    static constexpr std::chrono::milliseconds kLimit{5000};
    static constexpr std::chrono::milliseconds kConnectLimit{1000};

    std::chrono::milliseconds m_limit;
    // Keeps libsecret's shared connection, which every call uses, open while it lives.
    GObjectPtr<GObject> m_service;
};

} // namespace orvane
