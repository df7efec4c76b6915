#pragma once
// The desktop's download folder for exports: $XDG_CONFIG_HOME/user-dirs.dirs read afresh
// each time, the home folder from GLib. Any thread.
#include "core/export_service.h"

namespace orvane {

ExportFolder find_download_folder();

} // namespace orvane
