#pragma once
// Reading Gumbo's tree of a publisher's page: which nodes are page furniture rather than the
// story, and the plain text under a node.
#include <gumbo.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::service::market {

// Shorter runs of text are captions, bylines and buttons rather than paragraphs.
inline constexpr std::int64_t kMinParagraphCharacters = 25;

const char* attribute(const GumboElement& element, const char* name);
// Scripts, forms, navigation, hidden parts, ads, share bars and the like, and comments.
bool is_dropped(const GumboNode* node);
bool is_text(const GumboNode* node);
// Appends text with each whitespace run as one space.
void append_collapsed(std::string& out, std::string_view text);
std::string trimmed(std::string text);
// The collapsed text under a node, without its dropped parts.
std::string plain_text(const GumboNode* root);

} // namespace orvane::service::market
