/*
 * Decoding into a string goes through a fresh string stream via DecodeToStream.
 */
#include "coders/IdCoder.h"

std::string TIdDecoder::DecodeAsText(std::string_view text) {
  TStringStream stream;
  DecodeToStream(text, stream);
  return stream.DataString();
}
