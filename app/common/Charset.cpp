#include "app/common/Charset.h"

#include <cerrno>
#include <iconv.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// One iconv conversion, closed with the object.
class TCharsetConverter {
public:
  TCharsetConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~TCharsetConverter() {
    if (Usable()) iconv_close(cd_);
  }
  TCharsetConverter(const TCharsetConverter&) = delete;
  TCharsetConverter& operator=(const TCharsetConverter&) = delete;

  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The whole of in converted; each sequence that cannot be converted is
  // skipped by one byte and replaced by replacement.
  std::string ConvertAll(std::string_view in, std::string_view replacement) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a kept converter starts every text afresh
    std::string out;
    out.reserve(in.size() * 3 / 2);
    while (!Convert(in, out)) {
      out += replacement;
      in.remove_prefix(1);
    }
    return out;
  }

private:
  // Converts as much of in as it can into out; returns false at a byte
  // sequence that cannot be converted, leaving in at that sequence.
  bool Convert(std::string_view& in, std::string& out) {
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
      if (result == static_cast<std::size_t>(-1) && error != E2BIG) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return false;
      }
    }
    return true;
  }

  iconv_t cd_;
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
// (mapping and unmapping a shared object); a mailbox list converts thousands
// of values, so each converter is opened once and kept for the thread.
TCharsetConverter& ConverterFor(const char* to, const char* from) {
  constexpr std::size_t kMostKept = 32;  // charset names come from the messages: keep few
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<TCharsetConverter>> converters;
  if (converters.size() >= kMostKept && converters.find({to, from}) == converters.end()) converters.clear();
  std::unique_ptr<TCharsetConverter>& converter = converters[{to, from}];
  if (!converter) converter = std::make_unique<TCharsetConverter>(to, from);
  return *converter;
}

std::string Convert(const char* to, const char* from, std::string_view text, std::string_view replacement) {
  TCharsetConverter& converter = ConverterFor(to, from);
  if (!converter.Usable()) return AsciiOnly(text, replacement);
  return converter.ConvertAll(text, replacement);
}

}  // namespace

std::string CharsetToUtf8(std::string_view bytes, std::string_view charset) {
  return Convert("UTF-8", std::string(charset).c_str(), bytes, kReplacementCharacter);
}

std::string Big5ToUtf8(std::string_view big5) { return CharsetToUtf8(big5, "BIG5"); }

std::string Utf8ToBig5(std::string_view utf8) {
  // Transliteration writes "?" for a character Big5 lacks.
  return Convert("BIG5//TRANSLIT", "UTF-8", utf8, "?");
}
