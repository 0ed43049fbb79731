// The content decoders on arbitrary bytes. The first byte chooses the decoder;
// besides finding crashes, each case checks that the fast roads agree with
// the plain ones.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "coders/IdCoderMIME.h"
#include "coders/IdCoderQuotedPrintable.h"
#include "coders/IdCoderUUE.h"
#include "coders/IdCoderXXE.h"
#include "headers/IdException.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

template <class Decode>
std::string Collect(Decode decode) {
  TStringStream stream;
  decode(stream);
  return stream.DataString();
}

void FuzzBase64(std::string_view text) {
  std::string decoded;
  try {
    decoded = TIdDecoderMIME::DecodeText(text);
  } catch (const EIdException&) {
    // A rejection is accepted only for text whose length is no multiple of 4.
    Check(text.size() % 4 != 0);
    return;
  }
  Check(decoded.size() <= text.size() / 4 * 3);
  // Sized for whole groups, 3 bytes per 4 characters, then cut to the count DecodeGroups returns;
  // 10 characters give room for 6.
  std::string plain(text.size() / 4 * 3, '\0');
  plain.resize(DecodeGroups(text, Base64DecodeTable, '=', plain.data()));
  Check(plain == decoded);
}

template <class Decoder>
void FuzzCountedLine(std::string_view line) {
  const std::string decoded = Decoder::DecodeText(line);
  // Whatever the line's length, its decoded bytes are held to 255.
  Check(decoded.size() <= 255);
  // DecodeLine into a stream must give exactly the bytes DecodeText returned.
  Check(Collect([&](TStream& s) { Decoder::DecodeLine(line, s); }) == decoded);
}

void FuzzQuotedPrintable(std::string_view text) {
  Check(TIdDecoderQuotedPrintable::DecodeText(text).size() <= text.size());
  // DecodeText gets the text with CR LF appended, and DecodeLine on the bare text must produce the
  // same bytes.
  const std::string viaText = TIdDecoderQuotedPrintable::DecodeText(std::string(text) + "\r\n");
  Check(Collect([&](TStream& s) { TIdDecoderQuotedPrintable::DecodeLine(text, s); }) == viaText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no selector byte.
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The first byte only picks the case, by its value modulo 4, and is not passed on; 0x05 chooses
  // uuencode.
  switch (data[0] % 4) {
    case 0: FuzzBase64(input); break;
    case 1: FuzzCountedLine<TIdDecoderUUE>(input); break;
    case 2: FuzzCountedLine<TIdDecoderXXE>(input); break;
    case 3: FuzzQuotedPrintable(input); break;
  }
  return 0;
}
