/*
 * Decides what remains of a menu in one pass from top to bottom. stays judges the ordinary
 * entries, while a separator is held back until a later entry is kept, since its fate depends on
 * both sides.
 */
#include "context_menu_filter.h"

namespace orvane {
namespace {

bool stays(MenuEntry entry, bool editable) {
    switch (entry) {
    case MenuEntry::Copy:
    case MenuEntry::CopyLink:
    case MenuEntry::SelectAll:
        return true;
    case MenuEntry::Paste:
    case MenuEntry::Cut:
        return editable;
    case MenuEntry::Separator:
    case MenuEntry::Other:
        return false;
    }
    return false;
}

} // namespace

std::vector<bool> kept_menu_entries(std::span<const MenuEntry> entries, bool editable) {
    std::vector<bool> kept(entries.size(), false);
    // The separator waiting for a kept entry after it (none: kNone), and whether a kept
    // entry came before it.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t pending_separator = kNone;
    bool kept_any = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == MenuEntry::Separator) {
            // Leading separators are skipped, and of a run only the first is held. Copy,
            // Separator, Other, Separator, Paste keeps indexes 0, 1 and 4 in editable text,
            // otherwise only 0.
            if (kept_any && pending_separator == kNone)
                pending_separator = i;
            continue;
        }
        if (!stays(entries[i], editable))
            continue;
        if (pending_separator != kNone)
            kept[pending_separator] = true;
        pending_separator = kNone;
        kept[i] = true;
        kept_any = true;
    }
    // A separator still pending here had nothing kept after it and stays false.
    return kept;
}

} // namespace orvane
