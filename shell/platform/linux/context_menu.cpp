/*
 * Cuts WebKit's proposed context menu down before it is shown. Each time the signal fires, the
 * handler translates the items into MenuEntry values, asks kept_menu_entries which may stay, and
 * removes the others from the menu in place.
 */
#include "context_menu.h"

#include "core/context_menu_filter.h"

#include <vector>

namespace orvane {
namespace {

// Stock actions without a case of their own become Other, and so do items that have no stock
// action.
MenuEntry entry_of(WebKitContextMenuItem* item) {
    if (webkit_context_menu_item_is_separator(item))
        return MenuEntry::Separator;
    switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
        return MenuEntry::Copy;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
        return MenuEntry::CopyLink;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        return MenuEntry::SelectAll;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
        return MenuEntry::Paste;
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
        return MenuEntry::Cut;
    default:
        return MenuEntry::Other;
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer) {
    // Two lists in step: entries[i] describes items[i]. Collecting first also means that nothing
    // is removed while the menu's own list is being walked.
    std::vector<WebKitContextMenuItem*> items;
    std::vector<MenuEntry> entries;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(l->data);
        items.push_back(item);
        entries.push_back(entry_of(item));
    }
    // The answer is matched by index: for three items and {true, false, false}, the second and
    // third are removed, one remains and the menu is shown.
    const std::vector<bool> kept =
        kept_menu_entries(entries, webkit_hit_test_result_context_is_editable(hit));
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!kept[i])
            webkit_context_menu_remove(menu, items[i]);
    // TRUE: no menu at all rather than an empty one.
    return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

} // namespace

void trim_context_menus(WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

} // namespace orvane
