#pragma once
// The UUE part kind: uuencoded and xxencoded files inside a message body,
// each a "begin" line, encoded lines and an "end" line, read as attachments.
#include <memory>
#include <string>
#include <string_view>

#include "coders/IdMessageCoder.h"

// Recognises a begin line: "begin " (any case), a mode of exactly three
// characters that reads as an integer above 0 (as 644), a space, and the file
// name (possibly empty). The decoder it makes is an attachment named by the
// line; the block has no header.
class TIdMessageDecoderInfoUUE : public TIdMessageDecoderInfo {
public:
  std::unique_ptr<TIdMessageDecoder> StartsPart(TIdMessage& message, std::string_view line) const override;
};

// Decodes the lines of a block up to its "end" line (any case, blanks
// around it allowed), which is consumed. Blank lines and a line "~" yield
// nothing; a line that starts with "." loses that dot (POP3 dot-stuffing).
//
// The scheme is chosen at the first line with content, by its characters:
// small letters belong to xxencode only, punctuation to uuencode only; a line
// that fits both alphabets is uuencode unless only the xxencode reading of its
// count character fits its length. Raises EIdException "Unrecognized UUE
// encoding scheme." when the line fits neither alphabet.
//
// The line "." (end of message) ends the block early: messageEnded is set
// and what was decoded so far stays. Never returns a next decoder.
//
// ReadPartHeader reads the line after the begin line: a block starts only
// when it is a well-formed encoded line (IsEncodedLine) or "end"; otherwise
// the decoder is NotAPart, and that line is its NextLine.
class TIdMessageDecoderUUE : public TIdMessageDecoder {
public:
  using TIdMessageDecoder::TIdMessageDecoder;

  void ReadPartHeader() override;
  std::unique_ptr<TIdMessageDecoder> ReadPartBody(TStream& destination, bool& messageEnded) override;
  bool MayStartNoPart() const override { return true; }

private:
  std::string firstLine_;  // the line after the begin line, read ahead
  bool firstLineRead_ = false;
};

// Whether line is an encoded line of uuencode or xxencode: every character
// in the scheme's alphabet, and as many characters as its count character
// announces (a check character more, or trailing blanks fewer, allowed).
bool IsEncodedLine(std::string_view line);
