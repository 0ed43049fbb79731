// Address parsing: the input is read as one item (the Text setter, then the
// getter) and as an address list. The parse error is the documented failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "headers/IdEMailAddress.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (!input.empty() && (input[0] & 1)) SetMultiByteTextSearch(0x81, 0xFE);
  else SetSingleByteTextSearch();

  TIdEMailAddressItem item;
  try {
    item.SetText(input);
  } catch (const EIdEmailParseError&) {
  }
  (void)item.Text();

  TIdEMailAddressList list;
  try {
    list.ParseAddresses(input);
  } catch (const EIdEmailParseError&) {
  }
  for (int i = 0; i < list.Count(); ++i) (void)list[i].Text();
  return 0;
}
