#pragma once
// Subjects often arrive as Big5 Base64 encoded words ("=?big5?b?...?="),
// which header processing leaves encoded; the message list decodes them here.
#include <functional>
#include <string>
#include <string_view>

// The text with every Big5 Base64 encoded word replaced by the bytes it
// encodes (Big5 text); everything outside the words, blanks between two words
// included, is copied unchanged. The marker "=?big5?b?" is found whatever the
// case of its letters; the payload is taken from the text itself. Other
// charsets and the Q form stay as they are. A marker without a closing "?="
// is left as it is, with the rest of the text.
// processMessages runs after each decoded word, also when its decoding failed.
// Raises EIdException "Uneven size in DecodeToStream." for a payload whose
// length is not a multiple of 4.
std::string DecodeBig5Base64Words(std::string_view text, const std::function<void()>& processMessages);
