#pragma once
// The native end of the command bridge for one window: the message handler, registered
// in the isolated world, decodes each call and hands it to the router. Main thread only.
#include "core/bridge_router.h"

#include <webkit2/webkit2.h>

#include <string>

namespace orvane {

class BridgeHost {
  public:
    // Registers the handler on manager; both manager and router must outlive this.
    BridgeHost(WebKitUserContentManager* manager, std::string window_label,
               const BridgeRouter& router);
    ~BridgeHost();
    BridgeHost(const BridgeHost&) = delete;
    BridgeHost& operator=(const BridgeHost&) = delete;

  private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    void handle(JSCValue* message, WebKitScriptMessageReply* reply);

    WebKitUserContentManager* m_manager;
    std::string m_window_label;
    const BridgeRouter& m_router;
    gulong m_signal = 0;
};

} // namespace orvane
