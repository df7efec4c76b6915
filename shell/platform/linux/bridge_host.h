#pragma once
// The native end of the command bridge for one window: the message handler, registered
// in the isolated world, decodes each call and hands it to the router. Answers with large
// bytes go through the web-process extension when it is there. Main thread only.
#include "bridge_extension_loader.h"
#include "chunk_courier.h"
#include "core/bridge_router.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace orvane {

class BridgeHost {
  public:
    // Registers the handler on manager; both manager and router must outlive this. view is
    // the view of manager; extension says whether its context has the web-process extension.
    BridgeHost(WebKitUserContentManager* manager, WebKitWebView* view, std::string window_label,
               const BridgeRouter& router, BridgeExtension extension);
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
    std::shared_ptr<ChunkCourier> m_courier; // shared with answers in flight
    gulong m_signal = 0;
};

} // namespace orvane
