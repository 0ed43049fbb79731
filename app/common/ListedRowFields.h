#pragma once
// What a list row shows of a message, made once from its header: the
// subject and sender decoded, the raw values (TRowFields), and the Date as
// the instant it names. Nothing here depends on the local time zone (the
// local date is taken from the instant when a row is shown), so the fields
// can be kept in the store's index and serve every later listing; they
// depend on the fallback charset, which is kept with them.
#include <optional>
#include <string>
#include <string_view>

#include "app/common/MessageDisplay.h"
#include "headers/IdInternetDate.h"
#include "store/IdStoredListing.h"

class TIdMessage;

struct TListedRowFields {
  TRowFields Texts;
  TInternetDate Date;
};

// The fields of a listed message's header (its raw lines and the fields
// TIdMessage::ApplyListedHeaders applies).
TListedRowFields ListedRowFieldsOf(const TIdMessage& header, std::string_view fallbackCharset = FallbackCharset());

// The fields in the form the index keeps, and back: nothing when kept is of
// another form, damaged, or made under another fallback charset (the
// listing then makes them again).
std::string KeptRowFields(const TListedRowFields& fields, std::string_view fallbackCharset = FallbackCharset());
std::optional<TListedRowFields> RowFieldsFromKept(std::string_view kept,
                                                  std::string_view fallbackCharset = FallbackCharset());
// The fields of a row the listing hands over with its kept fields (or its
// header, when the row has none).
TListedRowFields RowFieldsOfRow(const TIdMessage& header, std::string_view kept);

// What the store's listing keeps of each row: KeptRowFields under the
// fallback charset of now.
TIdRowFieldsKeeper ListedRowFieldsKeeper();
