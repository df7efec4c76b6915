#pragma once
// Counts the requests of one kind that each client address has in the server at once, and
// turns away those over the limit, so that one address cannot fill a scarce pool's queue.
// Thread rule: safe from any thread.
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace orvane::service {

class ClientGate {
  public:
    explicit ClientGate(std::size_t per_client) : m_per_client(per_client) {}

    // A place held for one request; empty when the client was over its limit.
    class Pass {
      public:
        Pass() = default;
        Pass(ClientGate& gate, std::string client) : m_gate(&gate), m_client(std::move(client)) {}
        Pass(Pass&& other) noexcept
            : m_gate(std::exchange(other.m_gate, nullptr)), m_client(std::move(other.m_client)) {}
        Pass& operator=(Pass&&) = delete;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass() {
            if (m_gate)
                m_gate->leave(m_client);
        }

        explicit operator bool() const { return m_gate != nullptr; }

      private:
        ClientGate* m_gate = nullptr;
        std::string m_client;
    };

    Pass enter(const std::string& client);

  private:
    void leave(const std::string& client);

    const std::size_t m_per_client;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::size_t> m_inside;
};

} // namespace orvane::service
