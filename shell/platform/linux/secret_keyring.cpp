/*
 * Looks up, stores and clears secrets through libsecret's asynchronous calls, each bounded by a
 * timer. Every call puts its callback, a cancellable and the timer into one heap object, which
 * travels through libsecret as user data. The finish callback takes that object back, turns the
 * result into a value or an error text, and calls done. If the timer fires first it only cancels,
 * and the same finish callback then reports the timeout. Connecting is the blocking exception,
 * bounded by a watchdog thread instead of a GLib timer.
 */
#include "secret_keyring.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace orvane {
namespace {

// The one attribute is the secret's name; the entry with a null name ends the list. Without flags,
// libsecret matches the schema name too, so items of other schemas under the same name are not
// found.
const SecretSchema* schema() {
    static const SecretSchema kSchema = {
        "com.orvane.app.Secret",
        SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &kSchema;
}

// One call in flight: its cancellable, the time limit that cancels it, and the answer.
template <typename Done> struct Pending {
    Done done;
    GCancellable* cancellable = g_cancellable_new();
    // Zero means no timer is pending.
    guint limit_source = 0;
    bool timed_out = false;

    // An answer that comes before the limit must take the timer with it, or the timer would later
    // fire on a freed object.
    ~Pending() {
        if (limit_source)
            g_source_remove(limit_source);
        g_object_unref(cancellable);
    }

    // Takes back the ownership that arm released; the finish callback calls it once, and the
    // object goes when that callback returns.
    static std::unique_ptr<Pending> take(gpointer data) {
        return std::unique_ptr<Pending>(static_cast<Pending*>(data));
    }

    // The error text of a failed call; never holds the secret.
    std::string failure(const char* what, GError* error) const {
        // A timeout comes before libsecret's own message, which would only tell of the
        // cancellation.
        std::string text = std::string(what) + " failed: ";
        text +=
            timed_out ? "the keyring did not answer" : (error ? error->message : "unknown error");
        return text;
    }
};

// Starts the time limit and gives up ownership, returning the raw pointer to pass as user data.
// From then on the finish callback must run for the object to be freed.
template <typename P> gpointer arm(std::unique_ptr<P> pending, std::chrono::milliseconds limit) {
    P* raw = pending.release();
    raw->limit_source = g_timeout_add(
        static_cast<guint>(limit.count()),
        [](gpointer data) -> gboolean {
            auto* p = static_cast<P*>(data);
            // Returning G_SOURCE_REMOVE drops this source, so the id is cleared to keep the
            // destructor from removing it a second time.
            p->limit_source = 0;
            p->timed_out = true;
            g_cancellable_cancel(p->cancellable);
            return G_SOURCE_REMOVE;
        },
        raw);
    return raw;
}

using LookupPending = Pending<SecretKeyring::LookupDone>;
using ChangePending = Pending<SecretKeyring::ChangeDone>;

} // namespace

SecretKeyring SecretKeyring::connect(std::chrono::milliseconds connect_limit,
                                     std::chrono::milliseconds limit) {
    SecretKeyring keyring(limit);
    GObjectPtr<GCancellable> cancellable(g_cancellable_new());
    std::mutex mutex;
    std::condition_variable connected;
    bool done = false;
    // Cancels the blocking call below if done is still false after connect_limit, 1000 ms by
    // default. Testing done as a predicate covers a connection that finishes before the wait
    // begins, and spurious wake-ups.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!connected.wait_for(lock, connect_limit, [&] { return done; })) {
            g_cancellable_cancel(cancellable.get());
        }
    });
    GError* error = nullptr;
    SecretService* service =
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable.get(), &error);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    connected.notify_one();
    watchdog.join();
    // The failure is dropped on purpose: service is then null, and the keyring is returned without
    // a held connection.
    if (error != nullptr) {
        g_error_free(error);
    }
    keyring.m_service = GObjectPtr<GObject>(reinterpret_cast<GObject*>(service));
    return keyring;
}

void SecretKeyring::lookup(const std::string& name, LookupDone done) const {
    auto pending = std::make_unique<LookupPending>();
    pending->done = std::move(done);
    // Read before the call, because arm(std::move(pending)) sits in the same argument list, whose
    // evaluation order is not fixed.
    GCancellable* cancellable = pending->cancellable;
    secret_password_lookup(
        schema(), cancellable,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto p = LookupPending::take(data);
            GError* error = nullptr;
            gchar* secret = secret_password_lookup_finish(result, &error);
            if (error) {
                p->done(make_error(p->failure("secrets.get", error)));
                g_error_free(error);
                return;
            }
            std::optional<std::string> value;
            // A null secret without an error means nothing is stored under the name. The optional
            // stays empty, which differs from a stored empty string.
            if (secret)
                value.emplace(secret);
            secret_password_free(secret); // wipes the copy libsecret made
            p->done(std::move(value));
        },
        arm(std::move(pending), m_limit), "name", name.c_str(), nullptr);
}

void SecretKeyring::store(const std::string& name, const std::string& value,
                          ChangeDone done) const {
    auto pending = std::make_unique<ChangePending>();
    pending->done = std::move(done);
    GCancellable* cancellable = pending->cancellable;
    const std::string label = "Orvane: " + name;
    secret_password_store(
        schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), cancellable,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto p = ChangePending::take(data);
            GError* error = nullptr;
            const bool stored = secret_password_store_finish(result, &error);
            // A false result without an error still counts as a failure, and reads "secrets.set
            // failed: unknown error".
            if (error || !stored) {
                p->done(make_error(p->failure("secrets.set", error)));
                if (error)
                    g_error_free(error);
                return;
            }
            p->done(true);
        },
        arm(std::move(pending), m_limit), "name", name.c_str(), nullptr);
}

void SecretKeyring::clear(const std::string& name, ChangeDone done) const {
    auto pending = std::make_unique<ChangePending>();
    pending->done = std::move(done);
    GCancellable* cancellable = pending->cancellable;
    secret_password_clear(
        schema(), cancellable,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto p = ChangePending::take(data);
            GError* error = nullptr;
            const bool removed = secret_password_clear_finish(result, &error);
            if (error) {
                p->done(make_error(p->failure("secrets.delete", error)));
                g_error_free(error);
                return;
            }
            // False here means that nothing matched the name, which is not an error.
            p->done(removed);
        },
        arm(std::move(pending), m_limit), "name", name.c_str(), nullptr);
}

} // namespace orvane
