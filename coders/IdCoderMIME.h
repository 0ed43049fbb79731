#pragma once
// Base64 (RFC 2045, section 6.8) decoding.
#include <optional>
#include <string>
#include <string_view>

#include "coders/IdCoder3to4.h"

inline constexpr std::string_view Base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Built once, at compile time, and never changed.
inline constexpr TIdDecodeScheme Base64Scheme = MakeDecodeScheme(Base64Alphabet);
inline constexpr const TIdDecodeTable& Base64DecodeTable = Base64Scheme.Table;

// A Base64 decoder: group decoding with the Base64 table and the fill
// character "=". Texts whose length is not a multiple of 4 (a line with a
// trailing blank, for instance) raise "Uneven size in DecodeToStream.";
// line breaks and blanks inside a text of the right length are not skipped.
class TIdDecoderMIME : public TIdDecoder4to3 {
public:
  TIdDecoderMIME() : TIdDecoder4to3(Base64Scheme, '=') {}

  // Decodes text with a new decoder's defaults.
  static std::string DecodeText(std::string_view text) { return DecodeTextWith<TIdDecoderMIME>(text); }

  // DecodeText for Base64 as headers often carry it, without its "=" padding:
  // two or three characters past the last group of four are padded. A text
  // that leaves one character over is no Base64 of any bytes: nullopt.
  // Raises as DecodeText does for what else it cannot decode.
  static std::optional<std::string> DecodeUnpadded(std::string_view text) {
    if (text.size() % 4 == 1) return std::nullopt;
    std::string padded(text);
    padded.append((4 - text.size() % 4) % 4, '=');
    return DecodeText(padded);
  }

  // Decodes one line with the defaults straight into stream, without a
  // decoder object or a temporary string; raises as DecodeToStream does.
  static void DecodeLine(std::string_view line, TStream& stream) {
    DecodeGroupsToStream(line, Base64Scheme.Table, '=', stream, &Base64Scheme.Groups);
  }
};
