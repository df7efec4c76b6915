#pragma once
// Request coalescing: while one caller fetches a resource, every other caller asking for the
// same key waits for that one fetch and shares its value or its failure.
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvane::service::market {

class SingleFlight {
  public:
    using Value = std::shared_ptr<const void>;

    // A caller's part in one fetch: the leader fetches and must settle it (once); the others
    // wait on the future.
    class Ticket {
      public:
        bool leads() const { return m_promise != nullptr; }
        Value wait() const { return m_future.get(); } // rethrows the leader's failure

      private:
        friend class SingleFlight;
        std::string m_key;
        std::shared_future<Value> m_future;
        std::shared_ptr<std::promise<Value>> m_promise;
    };

    Ticket join(const std::string& key) {
        std::lock_guard lock(m_mutex);
        return join_locked(key);
    }

    // Tickets for several keys at once, so that callers asking for the same keys at the same
    // moment do not each lead a part of them.
    std::vector<Ticket> join_all(const std::vector<std::string>& keys) {
        std::lock_guard lock(m_mutex);
        std::vector<Ticket> tickets;
        tickets.reserve(keys.size());
        for (const auto& key : keys)
            tickets.push_back(join_locked(key));
        return tickets;
    }

    // The leader's result; later callers start a new fetch.
    void settle(Ticket& ticket, Value value) {
        forget(ticket);
        ticket.m_promise->set_value(std::move(value));
    }
    void fail(Ticket& ticket, std::exception_ptr failure) {
        forget(ticket);
        ticket.m_promise->set_exception(std::move(failure));
    }

    // One fetch of a typed value for key, shared with concurrent callers.
    template <typename T, typename Fetch>
    std::shared_ptr<const T> run(const std::string& key, Fetch&& fetch) {
        Ticket ticket = join(key);
        if (!ticket.leads())
            return std::static_pointer_cast<const T>(ticket.wait());
        try {
            std::shared_ptr<const T> value = fetch();
            settle(ticket, value);
            return value;
        } catch (...) {
            fail(ticket, std::current_exception());
            throw;
        }
    }

  private:
    Ticket join_locked(const std::string& key) {
        Ticket ticket;
        ticket.m_key = key;
        if (const auto found = m_flights.find(key); found != m_flights.end()) {
            ticket.m_future = found->second;
            return ticket;
        }
        ticket.m_promise = std::make_shared<std::promise<Value>>();
        ticket.m_future = ticket.m_promise->get_future().share();
        m_flights.emplace(key, ticket.m_future);
        return ticket;
    }

    void forget(const Ticket& ticket) {
        std::lock_guard lock(m_mutex);
        m_flights.erase(ticket.m_key);
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, std::shared_future<Value>> m_flights;
};

} // namespace orvane::service::market
