/*
 * Feeds lists of menu entries to kept_menu_entries and compares the flags it returns, one per
 * entry in the same order, with the expected ones, for editable and non-editable targets.
 */
#include "context_menu_filter.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using E = MenuEntry;

TEST(ContextMenuFilter, KeepsCopyingEverywhereAndEditingInEditableText) {
    // kept[i] is the verdict on entries[i]. In the doubled-separator case the first and last
    // separators go, having nothing to divide; once Other at index 3 is dropped, the separators at
    // 2 and 4 become neighbours, so 2 stays and 4 goes.
    const struct {
        const char* what;
        std::vector<E> entries;
        bool editable;
        std::vector<bool> kept;
    } cases[] = {
        // A link: open, open in new window, download linked file, copy link.
        {"link", {E::Other, E::Other, E::Other, E::CopyLink}, false, {false, false, false, true}},
        {"selected text",
         {E::Copy, E::Separator, E::SelectAll, E::Other},
         false,
         {true, true, true, false}},
        {"page",
         {E::Other, E::Other, E::Other, E::Separator, E::Other},
         false,
         {false, false, false, false, false}},
        {"editable text",
         {E::Cut, E::Copy, E::Paste, E::Other, E::Separator, E::SelectAll, E::Separator, E::Other},
         true,
         {true, true, true, false, true, true, false, false}},
        {"Paste and Cut outside editable text",
         {E::Cut, E::Copy, E::Paste},
         false,
         {false, true, false}},
        {"separators first, last and doubled",
         {E::Separator, E::Copy, E::Separator, E::Other, E::Separator, E::SelectAll, E::Separator},
         false,
         {false, true, true, false, false, true, false}},
        {"nothing", {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kept_menu_entries(c.entries, c.editable), c.kept);
    }
}

} // namespace
} // namespace orvane
