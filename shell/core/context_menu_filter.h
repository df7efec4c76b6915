#pragma once
// What stays of the web view's own context menu: Copy, Copy Link and Select All, with
// Paste and Cut in editable text. Everything else goes ("Download Linked File" saved a
// page without asking; "Open Link in New Window", "Reload", "Back" lead out of the
// interface). Pure; any thread.
#include <span>
#include <vector>

namespace orvane {

// The web view's stock entries this filter tells apart; the platform maps its own.
enum class MenuEntry { Copy, CopyLink, SelectAll, Paste, Cut, Separator, Other };

// One flag per entry: true where it stays. A separator stays only between two entries
// that stay, never first, last or next to another.
std::vector<bool> kept_menu_entries(std::span<const MenuEntry> entries, bool editable);

} // namespace orvane
