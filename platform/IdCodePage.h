#pragma once
// The locale's character set, for the text search mode: a double-byte set
// (Big5 and its relatives) makes every text search skip trail bytes.

// Reads the character set of the user's locale (setlocale(LC_CTYPE, "") then
// nl_langinfo(CODESET)) and sets the text search mode once at start-up.
void ChooseTextSearchModeFromLocale();

// The same choice for a given character-set name (e.g. "BIG5", "UTF-8").
void ChooseTextSearchModeForCharset(const char* codeset);
