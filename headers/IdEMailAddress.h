#pragma once
// E-mail address items and lists (RFC 822 address headers).
//
// An item keeps one address as a display name and the address proper; a list
// keeps the items of a header that may name several (To, Cc, ...). All
// processing is byte-wise on 8-bit text. The parser's searches for special
// characters use TextPos, so in the multi-byte search mode (Big5) the second
// byte of a double-byte character is never taken for a special character.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headers/IdBudget.h"

// The letters, the digits and ! # $ % & ' * + - / = ? _ { } | ~ and the grave
// accent. The full stop, blank, "@", quotes, backslash, comma and parentheses
// are not atom characters.
extern const std::string_view AtomChars;
// AtomChars and the blank: a display name made of these is written unquoted.
extern const std::string_view PhraseChars;

// The smallest position (from 1) in text of any character of chars; 0 when
// none occurs or either text is empty.
int FindFirstOf(std::string_view chars, std::string_view text);
// The position (from 1) of the first byte of text that is not in chars; 0 when
// every byte is or text is empty; 1 when chars is empty.
int FindFirstNotOf(std::string_view chars, std::string_view text);

class TIdEMailAddressItem {
public:
  TIdEMailAddressItem() = default;
  // Parses text as SetText does.
  explicit TIdEMailAddressItem(std::string_view text) { SetText(text); }

  // The address proper: no angle brackets, no quotes of a quoted local part,
  // no comments; it may lack an "@".
  std::string Address;
  // The display name, without its quotes.
  std::string Name;

  // Copies Address and Name (assignment does the same).
  void Assign(const TIdEMailAddressItem& source) { *this = source; }

  // The item written as header text: `FormatAddress` alone when there is no
  // name (or the name is the address in capitals), else the name, unquoted when
  // it holds only PhraseChars and quoted with backslash escapes otherwise,
  // a blank and the address in angle brackets.
  std::string Text() const;
  // Parses a header text into Name and Address (both cleared first). Comments
  // are dropped; a name without an address is kept whole as Name.
  // Raises EIdEmailParseError "@ Outside address" for an "@" after the closing
  // ">" of an angle address; Name and Address then hold what was parsed so far.
  void SetText(std::string_view text);
  // The address part of Text(): "<>" for a name without address; the local
  // part quoted (and the whole in angle brackets) when its first byte outside
  // AtomChars is not a full stop; angle brackets whenever there is a name.
  std::string FormatAddress() const;
};

// The items of one address header, in order. Items are owned by the list and
// keep their address while the list grows.
class TIdEMailAddressList {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  // The item at a 0-based index; raises EListError outside 0..Count()-1.
  TIdEMailAddressItem& operator[](int index);
  const TIdEMailAddressItem& operator[](int index) const;
  TIdEMailAddressItem& Items(int index) { return (*this)[index]; }
  const TIdEMailAddressItem& Items(int index) const { return (*this)[index]; }
  // Appends an empty item and returns it.
  TIdEMailAddressItem& Add();
  // Destroys the item at the index; raises EListError outside 0..Count()-1.
  void Delete(int index);
  void Clear() { items_.clear(); }

  // Clears the list and adds one item per address in text. Addresses are
  // separated by commas (and ";" ending a group); commas inside double quotes
  // or comments do not split, angle brackets do not protect one. A group name
  // ("Friends:") is dropped; pieces whose item reads back empty or "<>" make
  // no item. An item SetText rejects ("@ Outside address") keeps what was
  // read of it when that holds an address, else makes no item; the items
  // after it are read all the same. Never raises EIdEmailParseError. A
  // field naming more than kMaxAddressesPerField addresses keeps the first
  // that many (headers/IdBudget.h).
  void ParseAddresses(std::string_view text);

private:
  bool Full() const { return items_.size() >= kMaxAddressesPerField; }
  void AddParsed(const std::string& text, bool dropEmpty);
  std::vector<std::unique_ptr<TIdEMailAddressItem>> items_;
};

// The mailboxes of a From value (RFC 5322 allows several): the first into
// first, the others into more (cleared first). Only a value that reads as two
// or more addresses is split; anything else (one mailbox, or a display name
// with a stray comma) is read whole into first by its Text setter, which may
// raise EIdEmailParseError having kept what it read.
void SplitMailboxes(std::string_view value, TIdEMailAddressItem& first, TIdEMailAddressList& more);
