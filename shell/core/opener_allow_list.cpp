#include "opener_allow_list.h"

#include "url_pattern.h"

#include <array>

namespace orvane {

bool opener_admits(std::string_view url) {
    static constexpr std::array<std::string_view, 4> kPatterns = {"mailto:*", "tel:*", "http://*",
                                                                  "https://*"};
    for (std::string_view pattern : kPatterns) {
        if (glob_matches(pattern, url)) {
            return true;
        }
    }
    return false;
}

} // namespace orvane
