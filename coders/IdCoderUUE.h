#pragma once
// Uuencode line decoding, and the line rule it shares with xxencode.
#include <string>
#include <string_view>

#include "coders/IdCoder3to4.h"

// The backquote (value 0), then the characters "!" to "_" (values 1 to 63).
inline constexpr std::string_view UUEAlphabet =
    "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
inline constexpr TIdDecodeScheme UUEScheme = MakeDecodeScheme(UUEAlphabet);
inline constexpr const TIdDecodeTable& UUEDecodeTable = UUEScheme.Table;

// Line decoding: the first character of a line counts the bytes n the line
// carries; the rest is cut or lengthened to the groups n needs, with the last
// one or two places of a short final group set to FillChar, and group-decoded.
// Characters beyond what n needs (check characters) are ignored; an empty
// line, or a count of 0, yields nothing. Never raises.
class TIdDecoderUUEBase : public TIdDecoder4to3 {
public:
  void DecodeToStream(std::string_view line, TStream& stream) override;

protected:
  // padChar lengthens a line shorter than its count announces: the alphabet's
  // zero character, so missing characters decode as zero bits.
  TIdDecoderUUEBase(const TIdDecodeScheme& scheme, char fillChar, char padChar)
      : TIdDecoder4to3(scheme, fillChar), PadChar(padChar) {}

  // The line rule with a given table and fill character. With
  // spacesAreBackquotes every space, the count included, is read as a
  // backquote first (uuencoders write blanks for the zero value).
  static void DecodeCountedLine(std::string_view line, const TIdDecodeTable& table, char fillChar,
                                char padChar, bool spacesAreBackquotes, TStream& stream,
                                const TIdGroupTables* groups = nullptr);

  char PadChar;
};

// Uuencode: the UUE table, FillChar "~"; every space of a line, the count
// included, is read as a backquote (both mean 0).
class TIdDecoderUUE : public TIdDecoderUUEBase {
public:
  TIdDecoderUUE() : TIdDecoderUUEBase(UUEScheme, '~', '`') {}

  void DecodeToStream(std::string_view line, TStream& stream) override;

  static std::string DecodeText(std::string_view line) { return DecodeTextWith<TIdDecoderUUE>(line); }
  // Decodes one line with the defaults straight into stream.
  static void DecodeLine(std::string_view line, TStream& stream) {
    DecodeCountedLine(line, UUEScheme.Table, '~', '`', true, stream, &UUEScheme.Groups);
  }
};
