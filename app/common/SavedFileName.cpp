#include "app/common/SavedFileName.h"

#include <sys/stat.h>

#include "app/common/SteeringCharacters.h"
#include "headers/IdGlobal.h"
#include "platform/IdCharset.h"

namespace {

constexpr std::string_view kDefaultName = "attachment";

// The visible characters of text; separators and steering characters gone.
std::string VisibleCharacters(std::string_view text) {
  std::string kept;
  for (std::size_t i = 0; i < text.size();) {
    const auto [length, code] = DecodeUtf8(text.substr(i));
    if (length > 0 && code != '/' && code != '\\' && !IsSteeringCharacter(code)) kept.append(text.substr(i, length));
    i += length == 0 ? 1 : length;
  }
  return kept;
}

// Every ".." taken out, as often as one is left: a run of dots keeps one dot
// when it is odd, none when it is even. One pass, however many dots.
std::string WithoutDoubleDots(std::string_view text) {
  std::string kept;
  std::size_t dots = 0;  // of the run just read
  for (const char c : text) {
    if (c == '.') {
      ++dots;
      continue;
    }
    if (dots % 2 == 1) kept += '.';
    dots = 0;
    kept += c;
  }
  if (dots % 2 == 1) kept += '.';
  return kept;
}

std::string WithoutLeadingDots(std::string text) {
  const std::size_t first = text.find_first_not_of(". ");
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The first maxBytes of text at most, never inside a UTF-8 sequence.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// "<long stem>.pdf" cut to maxBytes with ".pdf" kept.
std::string CutKeepingExtension(const std::string& name, std::size_t maxBytes) {
  if (name.size() <= maxBytes) return name;
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes;
  const std::string_view extension = hasExtension ? std::string_view(name).substr(dot) : std::string_view();
  const std::string_view stem = std::string_view(name).substr(0, hasExtension ? dot : name.size());
  return std::string(CutUtf8(stem, maxBytes - extension.size())) + std::string(extension);
}

}  // namespace

std::string SafeFileName(std::string_view suggested) {
  std::string name = WithoutLeadingDots(Trim(WithoutDoubleDots(VisibleCharacters(suggested))));
  name = Trim(CutKeepingExtension(name, kMaxNameBytes));
  if (name.empty()) return std::string(kDefaultName);
  return name;
}

void GiveSavedFileMode(const std::string& path) {
  const mode_t mask = umask(0);
  umask(mask);
  chmod(path.c_str(), kSavedFileMode & ~mask);
}
