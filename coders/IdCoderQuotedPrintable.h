#pragma once
// Quoted-printable (RFC 2045, section 6.7) decoding.
#include <string>
#include <string_view>

#include "coders/IdCoder.h"

// Decodes quoted-printable text:
// - blanks (space, TAB) in the run of blanks and line breaks that ends the
//   text are dropped; the CRs and LFs of that run stay, in their order;
// - "=" and two hexadecimal digits (either case) give one byte;
// - "=" followed by a CR or LF is dropped together with up to two CR/LF
//   characters (a soft line break joins the line to the next); an "=" at the
//   very end gives nothing;
// - any other "=" stays as it is, and what follows it is text ("a=Zb" and
//   "a=4" stay as they are: RFC 2045, section 6.7, advises keeping them);
// - "=20" directly before a line break gives a space and CR LF, whatever the
//   break was (a lone LF included).
// No input is rejected; nothing is raised apart from the stream's own errors.
class TIdDecoderQuotedPrintable : public TIdDecoder {
public:
  void DecodeToStream(std::string_view text, TStream& stream) override;

  static std::string DecodeText(std::string_view text) {
    return DecodeTextWith<TIdDecoderQuotedPrintable>(text);
  }

  // Decodes one body line as if CR LF followed it (as DecodeToStream of the
  // line and CR LF would), straight into stream, without a decoder object;
  // short lines need no allocation.
  static void DecodeLine(std::string_view line, TStream& stream);
  // Whether a line ends with a soft line break ("=" before its final run of
  // blanks): DecodeLine then writes no line break for it.
  static bool EndsWithSoftBreak(std::string_view line);

  // Decodes the front of a line whose end has not been read yet, as much of
  // text (the line's bytes so far) as the rest of the line cannot change,
  // into stream, and returns how many characters of text that took. The
  // others (an escape the text may cut, a final run of blanks that may end
  // the line) go in front of the line's next bytes; DecodeLine decodes what
  // is left at the line's end. A run of blanks longer than
  // kMaxHeldBlanks is decoded as it stands, not held back.
  static std::size_t DecodeLineStart(std::string_view text, TStream& stream);
  static constexpr std::size_t kMaxHeldBlanks = 65536;
};
