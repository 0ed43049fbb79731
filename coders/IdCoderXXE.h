#pragma once
// Xxencode line decoding: the uuencode line rule over another alphabet.
#include <string>
#include <string_view>

#include "coders/IdCoderUUE.h"

inline constexpr std::string_view XXEAlphabet =
    "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr TIdDecodeScheme XXEScheme = MakeDecodeScheme(XXEAlphabet);
inline constexpr const TIdDecodeTable& XXEDecodeTable = XXEScheme.Table;

// Xxencode: the XXE table, FillChar "~"; the line rule unchanged.
class TIdDecoderXXE : public TIdDecoderUUEBase {
public:
  TIdDecoderXXE() : TIdDecoderUUEBase(XXEScheme, '~', '+') {}

  static std::string DecodeText(std::string_view line) { return DecodeTextWith<TIdDecoderXXE>(line); }
  // Decodes one line with the defaults straight into stream.
  static void DecodeLine(std::string_view line, TStream& stream) {
    DecodeCountedLine(line, XXEScheme.Table, '~', '+', false, stream, &XXEScheme.Groups);
  }
};
