#pragma once
// The tables that the build embeds into the executable.
#include "core/asset_table.h"

// The interface's build output (ui/dist).
const orvane::EmbeddedTable& embedded_ui_files();
// The injected scripts (shell/scripts/*.js).
const orvane::EmbeddedTable& embedded_shell_scripts();
// The application icon in its PNG sizes (packaging/linux/icons).
const orvane::EmbeddedTable& embedded_app_icons();
