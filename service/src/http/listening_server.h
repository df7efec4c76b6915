#pragma once
// httplib::Server with a listen queue sized for bursts of new connections. httplib listens
// with a queue of 5: when more clients connect at once, the kernel drops their SYNs and they
// retry a second later, a stall that shows as one-second tail latencies.
#include <httplib.h>

#include <sys/socket.h>

namespace orvane::service {

class ListeningServer : public httplib::Server {
  public:
    static constexpr int kListenBacklog = 1024;

    // Call after binding; listening again on a bound socket only changes its queue length.
    bool widen_listen_queue() { return ::listen(svr_sock_, kListenBacklog) == 0; }
};

} // namespace orvane::service
