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
// Base64 without its "=" padding is decoded too; a payload whose length
// leaves one character over a multiple of 4 cannot be Base64, and its word
// stays as it is. processMessages runs after each word. Time grows linearly
// with the text.
std::string DecodeBig5Base64Words(std::string_view text, const std::function<void()>& processMessages);
