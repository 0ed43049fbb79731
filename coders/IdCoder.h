#pragma once
// The base of the content decoders: a decoder turns an encoded text (Base64,
// uuencode, xxencode, quoted-printable) back into bytes and writes them to a
// stream.
#include <string>
#include <string_view>

#include "headers/IdClasses.h"

class TIdDecoder {
public:
  TIdDecoder() = default;
  virtual ~TIdDecoder() = default;
  TIdDecoder(const TIdDecoder&) = default;
  TIdDecoder& operator=(const TIdDecoder&) = default;

  // Decodes text and writes the bytes to stream at its current position.
  // Each decoder states what it rejects and what it raises.
  virtual void DecodeToStream(std::string_view text, TStream& stream) = 0;

  // Decodes text into a fresh string stream and returns its bytes. Lets the
  // errors of DecodeToStream pass.
  std::string DecodeAsText(std::string_view text);

protected:
  // The class-level DecodeText of every decoder: a new instance of Decoder with
  // its constructor's defaults, whatever other instances have been set to.
  template <class Decoder>
  static std::string DecodeTextWith(std::string_view text) {
    Decoder decoder;
    return decoder.DecodeAsText(text);
  }
};
