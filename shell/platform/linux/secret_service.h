#pragma once
// The credential store service of the command bridge: secrets.get {name} → text or
// null, secrets.set {name, value} → null, secrets.delete {name} → null.
#include "core/service.h"
#include "secret_keyring.h"

#include <memory>

namespace orvane {

std::unique_ptr<Service> make_secret_service(SecretKeyring keyring = SecretKeyring());

} // namespace orvane
