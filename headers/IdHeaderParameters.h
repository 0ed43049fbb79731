#pragma once
// Parameters of MIME header values ("type/subtype; name=value; ..."), as
// RFC 2045 writes them and with the extensions of RFC 2231: a charset and
// language before the value (name*=charset'lang'%XX...), and values split
// into numbered sections (name*0=..., name*1*=...).
#include <optional>
#include <string>
#include <string_view>

struct TIdHeaderParameter {
  // The bytes of the value: a quoted value without its quotes and with "\\"
  // and "\"" unescaped; an RFC 2231 value percent-decoded, its sections joined
  // in the order of their numbers.
  std::string Value;
  // The charset an RFC 2231 value names; empty for any other value.
  std::string Charset;
  // Whether the value was given in the RFC 2231 form.
  bool Extended = false;
  // Whether the value was a quoted string.
  bool Quoted = false;
};

// The parameter name (letter case ignored) of a header value, nullopt when
// the value has none. The RFC 2231 form wins over a plain one of the same
// name. Lenient, as mail is: blanks around "=" are allowed; a quoted value
// without its closing quote runs to the end; an unquoted value ends at ";";
// a section without the charset part, or with a "%" that does not start two
// hexadecimal digits, keeps those characters as they are. Never throws.
std::optional<TIdHeaderParameter> FindHeaderParameter(std::string_view value, std::string_view name);

// The media type of a Content-Type value: the text before the first ";",
// blanks trimmed, in small letters ("Text/HTML; charset=big5" ->
// "text/html"); empty when the value names none.
std::string MediaType(std::string_view contentType);

// The charset parameter of a Content-Type value as FindHeaderParameter reads
// it, blanks trimmed; empty when there is none.
std::string CharsetOf(std::string_view contentType);
