#pragma once
// Mail texts travel as bytes in the charset their sender chose (Big5 for the
// most part); they are converted to UTF-8 only where a reader needs Unicode
// (the front ends, when they show a text; a file name given in RFC 2231
// form). Conversion is glibc iconv, one converter per charset pair kept for
// the thread. ASCII passes through unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The name iconv knows for a charset named in a message, or "" when there is
// none: letter case, blanks and quotes around it are ignored, and the names
// mail programs use for charsets iconv calls otherwise are mapped
// ("ks_c_5601-1987" is CP949, "x-mac-cyrillic" MACCYRILLIC, "gb2312" the
// GB18030 superset, "iso-8859-8-i" ISO-8859-8, "cp-850" CP850, "x-sjis"
// SHIFT_JIS, "unicode-1-1-utf-7" UTF-7; an unknown "x-" name is tried without
// its prefix).
std::string IconvCharsetName(std::string_view charset);

// The UTF-8 form of bytes in the named charset (any name IconvCharsetName
// maps). Every byte sequence that is not valid in the charset (a stray lead
// byte, a character cut off at the end) becomes one U+FFFD and the conversion
// goes on after it. For a charset iconv does not know, text that is valid
// UTF-8 is taken as it is; otherwise ASCII is kept and every other byte
// becomes U+FFFD. Never throws for bad input.
std::string CharsetToUtf8(std::string_view bytes, std::string_view charset);

// The bytes of a charset's code unit: 2 for UTF-16 and UCS-2, 4 for UTF-32
// and UCS-4 (in any byte order), else 1. In a wide charset (more than 1) a
// line end is more than one byte, so lines cut at each CR or LF byte are not
// its lines.
int CodeUnitBytes(std::string_view charset);

// CharsetToUtf8 for a text that comes in blocks: the converter's state (a
// character cut by a block's end, the shift state of ISO-2022-JP or UTF-7)
// is carried from one block to the next, so the blocks convert as the whole
// text would. An unknown charset is read as UTF-8, each byte that is not
// valid UTF-8 becoming U+FFFD (there is no whole text to judge at once).
class TIdCharsetDecoder {
public:
  explicit TIdCharsetDecoder(std::string_view charset);
  ~TIdCharsetDecoder();
  TIdCharsetDecoder(const TIdCharsetDecoder&) = delete;
  TIdCharsetDecoder& operator=(const TIdCharsetDecoder&) = delete;

  // Appends the UTF-8 of block to out; a sequence the block cuts off waits
  // for the next block (at most a few bytes are held).
  void Write(std::string_view block, std::string& out);
  // The end of the text: a cut sequence still held becomes U+FFFD, and the
  // converter starts afresh for a next text.
  void Finish(std::string& out);

private:
  void Convert(std::string_view block, std::string& out);

  class TConverter;
  std::unique_ptr<TConverter> converter_;
  std::string held_;  // the start of a sequence cut by the last block
};

// CharsetToUtf8 from "BIG5".
std::string Big5ToUtf8(std::string_view big5);

// The form of UTF-8 text in the named charset; a character the charset lacks
// becomes "?", and so does every byte that is not valid UTF-8. For an
// unknown charset ASCII is kept and every other byte becomes "?".
std::string Utf8ToCharset(std::string_view utf8, std::string_view charset);

// Utf8ToCharset into "BIG5", for messages built from Unicode texts (a chosen
// file name).
std::string Utf8ToBig5(std::string_view utf8);

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// One character read from the front of UTF-8 bytes.
struct TUtf8Character {
  std::size_t Length = 0;  // 0: the bytes do not start with a well-formed sequence
  std::uint32_t Code = 0;
};
// The well-formed UTF-8 sequence at the front of bytes (RFC 3629: no overlong
// form, no surrogate, nothing above U+10FFFF), or Length 0 when there is none
// (a stray continuation byte, a sequence cut off, empty bytes).
TUtf8Character DecodeUtf8(std::string_view bytes);

// The UTF-8 form of a code point; U+FFFD for a surrogate or a code above
// U+10FFFF, which have none.
std::string EncodeUtf8(std::uint32_t code);
