#include "platform/IdCharset.h"

#include <cerrno>
#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// One iconv conversion, closed with the object.
class TCharsetConverter {
public:
  TCharsetConverter(const char* to, const char* from)
      : cd_(iconv_open(to, from)), copiesUtf8_(Usable() && IsUtf8Name(to) && ReadsLaxUtf8()) {}
  ~TCharsetConverter() {
    if (Usable()) iconv_close(cd_);
  }
  TCharsetConverter(const TCharsetConverter&) = delete;
  TCharsetConverter& operator=(const TCharsetConverter&) = delete;

  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Back to the initial state, for a new text.
  void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

  // The whole of in converted; each sequence that cannot be converted is
  // skipped by one byte and replaced by replacement.
  std::string ConvertAll(std::string_view in, std::string_view replacement) {
    Reset();  // a kept converter starts every text afresh
    std::string out;
    out.reserve(in.size() * 3 / 2);
    ConvertPiece(in, out, replacement);
    Finish(in, out, replacement);
    return out;
  }

  // Converts a piece of a longer text into out; a sequence cut off at the
  // end of in is left in in for the next piece.
  void ConvertPiece(std::string_view& in, std::string& out, std::string_view replacement) {
    while (Convert(in, out) == TStop::Invalid) {
      out += replacement;
      in.remove_prefix(1);
    }
  }

  // The end of the text: what is left of in (a cut sequence) is replaced
  // byte by byte and the converter writes its closing shift, if any.
  void Finish(std::string_view& in, std::string& out, std::string_view replacement) {
    while (!in.empty()) {
      out += replacement;
      in.remove_prefix(1);
      ConvertPiece(in, out, replacement);
    }
    char buffer[64];
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
      out.append(buffer, sizeof buffer - outLeft);
    Reset();
  }

private:
  enum class TStop { Done, Cut, Invalid };

  // Converts as much of in as it can into out; stops at the end, at a
  // sequence cut off by the end, or at a byte sequence that cannot be
  // converted (the converter back in its initial state), leaving in there.
  TStop Convert(std::string_view& in, std::string& out) {
    if (copiesUtf8_) return CopyWellFormedUtf8(in, out);
    char buffer[1024];
    while (!in.empty()) {
      char* inPtr = const_cast<char*>(in.data());
      std::size_t inLeft = in.size();
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      const int error = errno;
      out.append(buffer, sizeof buffer - outLeft);
      in.remove_prefix(in.size() - inLeft);
      if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
      if (error == EINVAL) return TStop::Cut;
      Reset();
      return TStop::Invalid;
    }
    return TStop::Done;
  }

  static bool IsUtf8Name(const char* name) { return strcasecmp(name, "UTF-8") == 0; }

  // glibc's UTF-8 reader takes forms Unicode forbids (leads F5 to F7, code
  // points past U+10FFFF) and passes them on, so from UTF-8 to UTF-8 the
  // conversion is a copy of what is well-formed. glibc knows that reader by
  // many names ("utf8", "UTF_8", "utf-" with control bytes in it: it drops
  // what is not a letter or digit), so it is known by what it does: a code
  // point past U+10FFFF comes through as it is.
  bool ReadsLaxUtf8() {
    char probe[] = "\xF4\x90\x80\x80";
    char converted[8];
    char* inPtr = probe;
    char* outPtr = converted;
    std::size_t inLeft = 4, outLeft = sizeof converted;
    const bool passed = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
                        inLeft == 0 && std::string_view(converted, sizeof converted - outLeft) == "\xF4\x90\x80\x80";
    Reset();
    return passed;
  }

  static TStop CopyWellFormedUtf8(std::string_view& in, std::string& out) {
    std::size_t wellFormed = 0;
    while (wellFormed < in.size()) {
      const std::size_t length = DecodeUtf8(in.substr(wellFormed)).Length;
      if (length == 0) break;
      wellFormed += length;
    }
    out.append(in.substr(0, wellFormed));
    in.remove_prefix(wellFormed);
    if (in.empty()) return TStop::Done;
    return IsCutUtf8Sequence(in) ? TStop::Cut : TStop::Invalid;
  }

  // Whether rest is the start of a well-formed sequence that the end cut:
  // completed with continuation bytes, one of which fits any lead's second
  // byte, it would be whole.
  static bool IsCutUtf8Sequence(std::string_view rest) {
    constexpr std::size_t kLongest = 4;
    if (rest.size() >= kLongest) return false;
    for (const char filler : {'\x80', '\x90', '\xA0'}) {
      std::string completed(rest);
      completed.append(kLongest - rest.size(), filler);
      if (DecodeUtf8(completed).Length > rest.size()) return true;
    }
    return false;
  }

  iconv_t cd_;
  bool copiesUtf8_;
};

// Without a converter only ASCII can be carried faithfully.
std::string AsciiOnly(std::string_view text, std::string_view replacement) {
  std::string out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x80)
      out += c;
    else
      out += replacement;
  }
  return out;
}

// iconv_open loads the module of a charset and iconv_close unloads it again
// (mapping and unmapping a shared object, milliseconds each time); a mailbox
// list converts thousands of values, and one header may name a new charset
// in every word. So each usable converter is opened once and kept for the
// thread, for as many names as iconv knows (about 1200): however many
// charsets the messages name, no module is loaded twice. A name iconv does
// not know costs little to try and is not kept.
TCharsetConverter& ConverterFor(const char* to, const char* from) {
  constexpr std::size_t kMostKept = 4096;
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<TCharsetConverter>> converters;
  thread_local TCharsetConverter unusable("", "mailreader: no such charset");
  const auto found = converters.find({to, from});
  if (found != converters.end()) return *found->second;
  auto converter = std::make_unique<TCharsetConverter>(to, from);
  if (!converter->Usable()) return unusable;
  if (converters.size() >= kMostKept) converters.erase(converters.begin());
  return *converters.emplace(std::make_pair(to, from), std::move(converter)).first->second;
}

std::string Convert(const char* to, const char* from, std::string_view text, std::string_view replacement) {
  TCharsetConverter& converter = ConverterFor(to, from);
  if (!converter.Usable()) return AsciiOnly(text, replacement);
  return converter.ConvertAll(text, replacement);
}

// Names mail programs write for charsets iconv knows under another name, as
// they are found in mail (the left side in small letters).
struct TCharsetAlias {
  std::string_view mailName;
  const char* iconvName;
};
constexpr std::array kCharsetAliases{
    TCharsetAlias{"ks_c_5601-1987", "CP949"},  // a Korean mail program's name for it
    TCharsetAlias{"ks_c_5601", "CP949"},
    TCharsetAlias{"ks_c_5601-1989", "CP949"},
    TCharsetAlias{"windows-949", "CP949"},
    TCharsetAlias{"euc-kr", "CP949"},  // what Korean mail labelled EUC-KR holds: the UHC superset
    TCharsetAlias{"mac-cyrillic", "MACCYRILLIC"},
    TCharsetAlias{"mac-ukrainian", "MACUKRAINIAN"},
    TCharsetAlias{"mac-roman", "MACINTOSH"},
    TCharsetAlias{"mac-ce", "MAC-CENTRALEUROPE"},
    TCharsetAlias{"mac-centraleurroman", "MAC-CENTRALEUROPE"},
    TCharsetAlias{"unicode-1-1-utf-7", "UTF-7"},
    TCharsetAlias{"unicode-2-0-utf-7", "UTF-7"},
    TCharsetAlias{"unicode-1-1-utf-8", "UTF-8"},
    TCharsetAlias{"unicode-2-0-utf-8", "UTF-8"},
    TCharsetAlias{"utf8", "UTF-8"},
    TCharsetAlias{"csutf8", "UTF-8"},
    TCharsetAlias{"sjis", "SHIFT_JIS"},
    TCharsetAlias{"shift-jis", "SHIFT_JIS"},
    TCharsetAlias{"windows-31j", "CP932"},
    TCharsetAlias{"ms932", "CP932"},
    // GB2312 and GBK texts often hold characters only their supersets have.
    TCharsetAlias{"gb2312", "GB18030"},
    TCharsetAlias{"gb_2312-80", "GB18030"},
    TCharsetAlias{"csgb2312", "GB18030"},
    TCharsetAlias{"euc-cn", "GB18030"},
    TCharsetAlias{"gbk", "GB18030"},
    TCharsetAlias{"cp936", "GB18030"},
    TCharsetAlias{"ms936", "GB18030"},
    TCharsetAlias{"windows-936", "GB18030"},
    TCharsetAlias{"ms950", "CP950"},
    TCharsetAlias{"windows-950", "CP950"},
    TCharsetAlias{"x-big5", "BIG5"},
    // Visual (-e) and logical (-i) order say how the text is laid out, not
    // which characters the bytes are.
    TCharsetAlias{"iso-8859-8-i", "ISO-8859-8"},
    TCharsetAlias{"iso-8859-8-e", "ISO-8859-8"},
    TCharsetAlias{"iso-8859-6-i", "ISO-8859-6"},
    TCharsetAlias{"iso-8859-6-e", "ISO-8859-6"},
    TCharsetAlias{"iso8859-8-i", "ISO-8859-8"},
    TCharsetAlias{"latin-1", "ISO-8859-1"},
    TCharsetAlias{"iso-latin-1", "ISO-8859-1"},
    TCharsetAlias{"8859-1", "ISO-8859-1"},
    TCharsetAlias{"iso_8859-1", "ISO-8859-1"},
    TCharsetAlias{"ascii", "US-ASCII"},
    TCharsetAlias{"us_ascii", "US-ASCII"},
    TCharsetAlias{"tis620", "TIS-620"},
    TCharsetAlias{"koi8", "KOI8-R"},
};

std::string LowerTrimmed(std::string_view name) {
  auto isEdge = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\''; };
  while (!name.empty() && isEdge(name.front())) name.remove_prefix(1);
  while (!name.empty() && isEdge(name.back())) name.remove_suffix(1);
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower;
}

const char* AliasFor(std::string_view lower) {
  for (const TCharsetAlias& alias : kCharsetAliases)
    if (alias.mailName == lower) return alias.iconvName;
  return nullptr;
}

// Whether iconv can convert from the name (a kept converter answers once).
bool IconvKnows(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return false;  // no "//TRANSLIT" from a message
  return ConverterFor("UTF-8", name.c_str()).Usable();
}

// "cp-850", "cp_850", "windows_1252", "ibm-437": the number written apart.
std::string NumberJoined(std::string_view lower) {
  for (std::string_view prefix : {"cp-", "cp_", "cp ", "ibm-", "ibm_"}) {
    if (lower.starts_with(prefix)) return "cp" + std::string(lower.substr(prefix.size()));
  }
  if (lower.starts_with("windows_")) return "windows-" + std::string(lower.substr(8));
  if (lower.starts_with("win-")) return "windows-" + std::string(lower.substr(4));
  return std::string(lower);
}

std::string KnownName(std::string_view lower) {
  if (const char* alias = AliasFor(lower)) return alias;
  std::string joined = NumberJoined(lower);
  if (const char* alias = AliasFor(joined)) return alias;
  if (IconvKnows(joined)) return joined;
  return {};
}

}  // namespace

std::string IconvCharsetName(std::string_view charset) {
  const std::string lower = LowerTrimmed(charset);
  if (lower.empty()) return {};
  std::string name = KnownName(lower);
  if (name.empty() && lower.starts_with("x-")) name = KnownName(std::string_view(lower).substr(2));
  return name;
}

namespace {

// ISO-2022-JP as mail writes it, re-encoded as EUC-JP: the escape sequences
// choose JIS X 0208 (ESC $B, ESC $@), JIS X 0212 (ESC $(D), half-width
// katakana (ESC (I) or ASCII/JIS-Roman (ESC (B, ESC (J); each character
// becomes its EUC-JP bytes. Mail from Japanese systems uses the vendor rows
// of JIS X 0208 (row 13: circled numbers, "No."), which iconv's ISO-2022-JP
// refuses and its EUC-JP-MS has. Other 7-bit bytes pass as they are; an
// 8-bit byte, which ISO-2022-JP never has, becomes U+FFFD. Works in
// blocks: the chosen set and an escape or character a block cuts carry over.
class TIso2022JpToEucJp {
public:
  static bool Handles(std::string_view iconvName) { return iconvName == "iso-2022-jp" || iconvName == "csiso2022jp"; }

  void Write(std::string_view bytes, std::string& out) {
    std::string joined;
    if (!held_.empty()) {
      joined = std::move(held_) + std::string(bytes);
      held_.clear();
      bytes = joined;
    }
    Convert(bytes, out, false);
  }

  // The end of the text: a cut character shows as one invalid byte; the
  // next text starts in ASCII.
  void Finish(std::string& out) {
    const std::string rest = std::move(held_);
    held_.clear();
    Convert(rest, out, true);
    set_ = TSet::Ascii;
  }

private:
  enum class TSet { Ascii, Jis0208, Jis0212, Katakana };
  struct TEscape {
    std::string_view Bytes;
    TSet Set;
  };
  static constexpr TEscape kEscapes[] = {{"\x1b$B", TSet::Jis0208},  {"\x1b$@", TSet::Jis0208},
                                         {"\x1b$(D", TSet::Jis0212}, {"\x1b(B", TSet::Ascii},
                                         {"\x1b(J", TSet::Ascii},    {"\x1b(I", TSet::Katakana}};

  static bool IsGraphic(char c) { return c >= 0x21 && c <= 0x7E; }

  // final: no later block can complete a cut escape or character.
  void Convert(std::string_view bytes, std::string& out, bool final) {
    out.reserve(out.size() + bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
      const std::string_view rest = bytes.substr(i);
      if (rest[0] == '\x1b') {
        if (const std::size_t length = Escape(rest); length > 0) {
          i += length;
          continue;
        }
        if (!final && IsCutEscape(rest)) break;
      }
      if (static_cast<unsigned char>(rest[0]) >= 0x80) {
        out += '\xff';  // no byte of a 7-bit charset: not valid EUC-JP either, so it shows as U+FFFD
        ++i;
      } else if (!IsGraphic(rest[0]) || set_ == TSet::Ascii) {
        out += rest[0];
        ++i;
      } else if (set_ == TSet::Katakana) {
        out += '\x8e';
        out += static_cast<char>(rest[0] | 0x80);
        ++i;
      } else if (rest.size() >= 2 && IsGraphic(rest[1])) {
        if (set_ == TSet::Jis0212) out += '\x8f';
        out += static_cast<char>(rest[0] | 0x80);
        out += static_cast<char>(rest[1] | 0x80);
        i += 2;
      } else if (rest.size() == 1 && !final) {
        break;  // the second byte is in the next block
      } else {
        out += '\xff';  // half a character: not valid EUC-JP, so it shows as U+FFFD
        ++i;
      }
    }
    if (!final) held_.assign(bytes.substr(i));
  }

  // The length of the escape sequence at the front of rest that chooses a
  // set (and chooses it), or 0.
  std::size_t Escape(std::string_view rest) {
    for (const TEscape& escape : kEscapes) {
      if (rest.starts_with(escape.Bytes)) {
        set_ = escape.Set;
        return escape.Bytes.size();
      }
    }
    return 0;
  }

  static bool IsCutEscape(std::string_view rest) {
    for (const TEscape& escape : kEscapes)
      if (rest.size() < escape.Bytes.size() && escape.Bytes.starts_with(rest)) return true;
    return false;
  }

  TSet set_ = TSet::Ascii;
  std::string held_;  // an escape or character cut by the end of the last block
};

}  // namespace

int CodeUnitBytes(std::string_view charset) {
  const std::string name = LowerTrimmed(charset);
  if (name.starts_with("utf-16") || name.starts_with("utf16") || name.starts_with("ucs-2")) return 2;
  if (name.starts_with("utf-32") || name.starts_with("utf32") || name.starts_with("ucs-4")) return 4;
  return 1;
}

std::string CharsetToUtf8(std::string_view bytes, std::string_view charset) {
  const std::string name = IconvCharsetName(charset);
  if (name.empty()) return IsValidUtf8(bytes) ? std::string(bytes) : AsciiOnly(bytes, kReplacementCharacter);
  if (TIso2022JpToEucJp::Handles(name)) {
    TIso2022JpToEucJp jis;
    std::string euc;
    jis.Write(bytes, euc);
    jis.Finish(euc);
    return Convert("UTF-8", "EUC-JP-MS", euc, kReplacementCharacter);
  }
  return Convert("UTF-8", name.c_str(), bytes, kReplacementCharacter);
}

// --- conversion in blocks -----------------------------------------------------

class TIdCharsetDecoder::TConverter : public TCharsetConverter {
public:
  using TCharsetConverter::TCharsetConverter;
  // ISO-2022-JP goes through EUC-JP-MS first (see TIso2022JpToEucJp).
  std::optional<TIso2022JpToEucJp> Jis;
};

TIdCharsetDecoder::TIdCharsetDecoder(std::string_view charset) {
  std::string name = IconvCharsetName(charset);
  if (name.empty()) name = "UTF-8";
  const bool jis = TIso2022JpToEucJp::Handles(name);
  if (jis) name = "EUC-JP-MS";
  ConverterFor("UTF-8", name.c_str());  // the kept converter keeps the module loaded
  converter_ = std::make_unique<TConverter>("UTF-8", name.c_str());
  if (jis) converter_->Jis.emplace();
}

TIdCharsetDecoder::~TIdCharsetDecoder() = default;

void TIdCharsetDecoder::Write(std::string_view block, std::string& out) {
  if (!converter_->Jis) {
    Convert(block, out);
    return;
  }
  std::string euc;
  converter_->Jis->Write(block, euc);
  Convert(euc, out);
}

void TIdCharsetDecoder::Convert(std::string_view block, std::string& out) {
  // Longer than any character: what stays cut that long cannot become one.
  constexpr std::size_t kLongestHeld = 16;
  if (!converter_->Usable()) {
    out += AsciiOnly(block, kReplacementCharacter);
    return;
  }
  std::string joined;
  if (!held_.empty()) {
    joined = held_ + std::string(block);
    block = joined;
  }
  converter_->ConvertPiece(block, out, kReplacementCharacter);
  while (block.size() > kLongestHeld) {
    out += kReplacementCharacter;
    block.remove_prefix(1);
    converter_->ConvertPiece(block, out, kReplacementCharacter);
  }
  held_.assign(block);
}

void TIdCharsetDecoder::Finish(std::string& out) {
  if (!converter_->Usable()) return;
  if (converter_->Jis) {
    std::string euc;
    converter_->Jis->Finish(euc);
    Convert(euc, out);
  }
  std::string_view rest = held_;
  converter_->Finish(rest, out, kReplacementCharacter);
  held_.clear();
}

std::string Big5ToUtf8(std::string_view big5) { return CharsetToUtf8(big5, "BIG5"); }

std::string Utf8ToCharset(std::string_view utf8, std::string_view charset) {
  const std::string name = IconvCharsetName(charset);
  if (name.empty()) return AsciiOnly(utf8, "?");
  // Transliteration writes "?" for a character the charset lacks.
  return Convert((name + "//TRANSLIT").c_str(), "UTF-8", utf8, "?");
}

std::string Utf8ToBig5(std::string_view utf8) { return Utf8ToCharset(utf8, "BIG5"); }

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t length = DecodeUtf8(bytes).Length;
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

TUtf8Character DecodeUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  std::size_t length;
  std::uint32_t code, least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, code = lead & 0x07;
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {length, code};
}

std::string EncodeUtf8(std::uint32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::string(kReplacementCharacter);
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}
