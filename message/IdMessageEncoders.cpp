/*
 * Finds an encoder by name, ignoring case, in a static three-entry registry whose entries outlive
 * callers; else nullptr.
 */
#include "message/IdMessageEncoders.h"

#include <array>

#include "headers/IdGlobal.h"

const TIdMessageEncoderInfo* FindMessageEncoder(std::string_view name) {
  static const std::array<TIdMessageEncoderInfo, 3> registry = {{{"UUE"}, {"XXE"}, {"MIME"}}};
  for (const auto& info : registry) {
    if (SameText(info.Name, name)) return &info;
  }
  return nullptr;
}
