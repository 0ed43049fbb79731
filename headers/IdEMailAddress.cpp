#include "headers/IdEMailAddress.h"

#include <algorithm>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"

const std::string_view AtomChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'*+-/=?_{}|~`";
const std::string_view PhraseChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'*+-/=?_{}|~` ";

namespace {

// FindFirstOf in multi-byte mode, in a text known to hold no zero byte: the
// walk stops at the first match, so it costs what it passes over.
int FindFirstOfInWhole(std::string_view chars, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1)
    if (chars.find(text[i]) != std::string_view::npos) return static_cast<int>(i) + 1;
  return 0;
}

// FindFirstOf over the ever shorter rests of one text, as a parser reads it
// from the front: in multi-byte mode the zero byte that ends the text is
// looked for once, not at every call.
class TRestSearch {
public:
  explicit TRestSearch(std::string_view text) : text_(text) {}
  int FindFirstOf(std::string_view chars, std::string_view rest) {
    if (TextSearchMode() == TTextSearchMode::SingleByte) return ::FindFirstOf(chars, rest);
    if (chars.empty() || rest.empty()) return 0;
    const auto offset = static_cast<std::size_t>(rest.data() - text_.data());
    if (!zeroKnown_ || zero_ < offset) {
      zero_ = std::min(text_.size(), text_.find('\0', offset));
      zeroKnown_ = true;
    }
    return FindFirstOfInWhole(chars, rest.substr(0, zero_ - offset));
  }

private:
  std::string_view text_;
  std::size_t zero_ = 0;
  bool zeroKnown_ = false;
};

}  // namespace

int FindFirstOf(std::string_view chars, std::string_view text) {
  if (chars.empty() || text.empty()) return 0;
  // One pass over the text answers like the smallest TextPos of each character.
  if (TextSearchMode() == TTextSearchMode::SingleByte) {
    const std::size_t pos = text.find_first_of(chars);
    return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
  }
  return FindFirstOfInWhole(chars, text.substr(0, text.find('\0')));
}

int FindFirstNotOf(std::string_view chars, std::string_view text) {
  if (text.empty()) return 0;
  if (chars.empty()) return 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (TextPos(text.substr(i, 1), chars) == 0) return static_cast<int>(i) + 1;
  return 0;
}

namespace {
// A backslash before every backslash and double quote byte.
std::string Escaped(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '\\' || c == '"') result += '\\';
    result += c;
  }
  return result;
}
}  // namespace

// --- Writing ------------------------------------------------------------------

std::string TIdEMailAddressItem::FormatAddress() const {
  if (Address.empty()) return Name.empty() ? std::string() : "<>";
  const std::size_t at = Address.rfind('@');
  const std::string local = Address.substr(0, at);
  const std::string domain = at == std::string::npos ? std::string() : Address.substr(at);
  const int firstOdd = FindFirstNotOf(AtomChars, local);
  // Only the first byte outside AtomChars decides: a full stop there is a dot-atom.
  if (firstOdd == 0 || local[static_cast<std::size_t>(firstOdd - 1)] == '.')
    return Name.empty() ? local + domain : "<" + local + domain + ">";
  return "<\"" + Escaped(local) + "\"" + domain + ">";
}

std::string TIdEMailAddressItem::Text() const {
  if (Name.empty() || Name == Capitals(Address)) return FormatAddress();
  if (FindFirstNotOf(PhraseChars, Name) == 0) return Name + " " + FormatAddress();
  return "\"" + Escaped(Name) + "\" " + FormatAddress();
}

// --- Parsing one item -----------------------------------------------------------

namespace {

// Trim of text, in place: a name that grows word by word is trimmed without
// being copied each time.
void TrimInPlace(std::string& text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
  std::size_t lead = 0;
  while (lead < text.size() && static_cast<unsigned char>(text[lead]) <= 32) ++lead;
  if (lead > 0) text.erase(0, lead);
}

constexpr std::string_view kItemStartChars = "(\"< @\t";

// The state of the address parser; `value_` is the text not yet read (a view
// of the input, so that every step costs only what it reads).
class AddressParser {
public:
  AddressParser(std::string& name, std::string& address, std::string_view value)
      : name_(name), address_(address), value_(value), search_(value) {}

  void Run() {
    int pos = search_.FindFirstOf(kItemStartChars, value_);
    if (pos == 0) {
      address_ = std::string(value_);
      return;
    }
    while (pos > 0) {
      Act(pos);
      pos = search_.FindFirstOf(NextSpecials(), value_);
    }
    Finish();
  }

private:
  std::string_view NextSpecials() const {
    if (commentDepth_ > 0) return "()\\";
    if (inQuotes_) return "\"\\";
    if (atSeen_ && angleSeen_) return ".>(";
    if (atSeen_) return ". (";
    if (inAddress_) return "\"(@>";
    return kItemStartChars;
  }

  void Act(int pos) {
    const char found = value_[static_cast<std::size_t>(pos - 1)];
    const std::string head(value_.substr(0, static_cast<std::size_t>(pos - 1)));
    std::string_view rest = value_.substr(static_cast<std::size_t>(pos));
    switch (found) {
      case ' ':
      case '\t':
        if (pos > 1) {
          if (atSeen_) address_ += Trim(head);
          else name_ += head + found;
        }
        break;
      case '"': OnQuote(pos, head); break;
      case '(': OnOpenComment(pos, head); break;
      case ')': --commentDepth_; break;  // the comment text is dropped
      case '.':
        address_ += (angleSeen_ ? Trim(head) : head) + ".";
        if (angleSeen_) rest = TrimLeftView(rest);
        break;
      case '<':
        name_ += head;
        TrimInPlace(name_);
        angleSeen_ = inAddress_ = true;
        break;
      case '>':
        inAddress_ = atSeen_ = false;
        address_ += Trim(head);
        break;
      case '@': OnAt(head); break;
      case '\\': rest = OnBackslash(head, rest); break;
    }
    value_ = rest;
  }

  void OnQuote(int pos, const std::string& head) {
    if (inQuotes_) {
      // After an escaped character the blank before the piece is part of
      // the name ("Bob \"The Builder\" Jones"); only its end is trimmed.
      (angleSeen_ ? address_ : name_) += escapedInQuotes_ ? TrimRight(head) : Trim(head);
      inQuotes_ = false;
      escapedInQuotes_ = false;
      return;
    }
    // A quote in the middle of a word: the text before it goes where the
    // quoted text will go, and the quote opens the quoted string.
    if (pos > 1) (angleSeen_ ? address_ : name_) += head;
    inQuotes_ = true;
  }

  void OnOpenComment(int pos, const std::string& head) {
    ++commentDepth_;
    if (pos == 1) return;
    if (inAddress_) address_ += Trim(head);
    else if (commentDepth_ == 1) name_ += head;
  }

  void OnAt(const std::string& head) {
    atSeen_ = true;
    if (!inAddress_) {
      if (angleSeen_) throw EIdEmailParseError(RSIdText::EmailParseAtOutsideAddress);
      inAddress_ = true;
    }
    address_ += head + "@";
  }

  // Returns the text after the escaped character.
  std::string_view OnBackslash(const std::string& head, std::string_view rest) {
    if (inQuotes_) {
      std::string& target = inAddress_ ? address_ : name_;
      target += head;
      if (!rest.empty()) target += rest[0];
      escapedInQuotes_ = true;
    }
    return rest.empty() ? rest : rest.substr(1);
  }

  void Finish() {
    if (inAddress_ && !angleSeen_) {
      address_ += Trim(value_);
    } else if (!inAddress_ && !angleSeen_ && !inQuotes_ && commentDepth_ == 0) {
      // A display name without an address ("John Smith"): its last word is
      // still unread here and belongs to the name.
      name_ += value_;
    }
  }

  std::string& name_;
  std::string& address_;
  std::string_view value_;
  TRestSearch search_;
  bool inAddress_ = false, angleSeen_ = false, inQuotes_ = false, atSeen_ = false;
  bool escapedInQuotes_ = false;  // the open quoted string has had an escaped character
  int commentDepth_ = 0;
};
}  // namespace

void TIdEMailAddressItem::SetText(std::string_view text) {
  Address.clear();
  Name.clear();
  const std::string value = Trim(text);
  if (value.empty()) return;
  AddressParser(Name, Address, value).Run();
}

// --- The list ---------------------------------------------------------------------

TIdEMailAddressItem& TIdEMailAddressList::operator[](int index) {
  if (index < 0 || index >= Count()) throw EListError(Format(RSIdText::ListIndexError, index));
  return *items_[static_cast<std::size_t>(index)];
}

const TIdEMailAddressItem& TIdEMailAddressList::operator[](int index) const {
  return const_cast<TIdEMailAddressList&>(*this)[index];
}

TIdEMailAddressItem& TIdEMailAddressList::Add() {
  items_.push_back(std::make_unique<TIdEMailAddressItem>());
  return *items_.back();
}

void TIdEMailAddressList::Delete(int index) {
  (void)(*this)[index];  // range check
  items_.erase(items_.begin() + index);
}

// Adds an item parsed from text; with dropEmpty, an item that reads back empty
// or "<>" leaves the list again. An address the item rejects ("@ Outside
// address": a second address after the first without a comma) keeps what was
// read of it when that holds an address, and leaves the list otherwise; the
// rest of the list is read either way.
void TIdEMailAddressList::AddParsed(const std::string& text, bool dropEmpty) {
  TIdEMailAddressItem& item = Add();
  try {
    item.SetText(text);
  } catch (const EIdEmailParseError&) {
    if (item.Address.empty()) items_.pop_back();
    return;
  }
  if (!dropEmpty) return;
  const std::string readBack = Trim(item.Text());
  if (readBack.empty() || readBack == "<>") items_.pop_back();
}

namespace {
constexpr std::string_view kListSpecials = ":;(\", \t";

// Whether word, a word read up to a blank outside any item text, is a bare
// address ("a@b") and the next word of rest another one: two mailboxes with
// no comma between them ("a@b c@d"). Reads only the two words.
bool EndsBareAddress(std::string_view word, std::string_view rest) {
  if (word.find('@') == std::string_view::npos || word.back() == '@' ||
      word.find_first_of("<>\"()") != std::string_view::npos)
    return false;
  const std::string_view next = TrimLeftView(rest);
  const std::string_view nextWord = next.substr(0, next.find_first_of(" \t,;(<\""));
  return !nextWord.empty() && nextWord[0] != '@' && nextWord[0] != '.' &&
         nextWord.find('@') != std::string_view::npos;
}

// The text of the item being read, and whether it holds more than blanks:
// asked at every ";", so it is known without reading the text again.
class TCollectedItem {
public:
  void Add(std::string_view piece) {
    text_ += piece;
    hasText_ = hasText_ || !Trim(piece).empty();
  }
  void Clear() {
    text_.clear();
    hasText_ = false;
  }
  const std::string& Text() const { return text_; }
  bool HasText() const { return hasText_; }

private:
  std::string text_;
  bool hasText_ = false;
};
}  // namespace

void TIdEMailAddressList::ParseAddresses(std::string_view text) {
  Clear();
  if (Trim(text).empty()) return;
  std::string_view value = text;  // the text not yet read
  TRestSearch search(text);
  int pos = search.FindFirstOf(kListSpecials, value);
  if (pos == 0) {
    AddParsed(TrimLeft(value), false);
    return;
  }
  TCollectedItem collected;
  bool inQuotes = false;
  int commentDepth = 0;
  while (pos > 0) {
    if (Full()) return;  // the rest of the field costs nothing
    const char found = value[static_cast<std::size_t>(pos - 1)];
    const std::string_view head = value.substr(0, static_cast<std::size_t>(pos - 1));
    value.remove_prefix(static_cast<std::size_t>(pos));
    switch (found) {
      case ' ': case '\t':
        if (!collected.HasText() && EndsBareAddress(head, value)) {
          // Two mailboxes with no comma between them: each is its own item.
          AddParsed(std::string(head), true);
          collected.Clear();
          break;
        }
        [[fallthrough]];
      case '(': case ')': case '"':
        collected.Add(head);
        collected.Add(std::string_view(&found, 1));
        if (found == '"') inQuotes = !inQuotes;
        if (found == '(') ++commentDepth;
        if (found == ')') --commentDepth;
        break;
      case ',':
        collected.Add(head);
        AddParsed(collected.Text(), true);
        collected.Clear();
        break;
      case ':':  // a group name
        collected.Clear();
        break;
      case ';':  // the end of a group
        collected.Add(head);
        if (collected.HasText()) {
          AddParsed(TrimLeft(collected.Text()), false);
          collected.Clear();
        }
        break;
      case '\\':
        collected.Add(head);
        collected.Add(std::string_view(&found, 1));
        collected.Add(value.substr(0, 1));
        value.remove_prefix(value.empty() ? 0 : 1);
        break;
    }
    pos = search.FindFirstOf(commentDepth > 0 ? "(\\)" : inQuotes ? "\"\\" : kListSpecials, value);
  }
  if (Full() || (!collected.HasText() && Trim(value).empty())) return;
  AddParsed(TrimLeft(collected.Text() + std::string(value)), true);
}

void SplitMailboxes(std::string_view value, TIdEMailAddressItem& first, TIdEMailAddressList& more) {
  more.Clear();
  TIdEMailAddressList mailboxes;
  mailboxes.ParseAddresses(value);
  bool allAddresses = mailboxes.Count() >= 2;
  for (int i = 0; i < mailboxes.Count() && allAddresses; ++i)
    allAddresses = mailboxes[i].Address.find('@') != std::string::npos;
  if (!allAddresses) {
    first.SetText(value);
    return;
  }
  first.Name = mailboxes[0].Name;
  first.Address = mailboxes[0].Address;
  for (int i = 1; i < mailboxes.Count(); ++i) {
    TIdEMailAddressItem& item = more.Add();
    item.Name = mailboxes[i].Name;
    item.Address = mailboxes[i].Address;
  }
}
