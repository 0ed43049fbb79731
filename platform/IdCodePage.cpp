/*
 * Sets the text search mode from a character-set name, either the user's locale codeset or a given
 * one; case is ignored and a null name counts as an unknown one.
 */
#include "platform/IdCodePage.h"

#include <langinfo.h>

#include <clocale>
#include <string>

#include "headers/IdGlobal.h"

void ChooseTextSearchModeForCharset(const char* codeset) {
  const std::string name = Capitals(codeset ? codeset : "");
  // Double-byte character sets whose lead bytes are 0x81..0xFE.
  const bool doubleByte = name == "BIG5" || name == "BIG5-HKSCS" || name == "CP950" || name == "GBK" ||
                          name == "GB2312" || name == "GB18030" || name == "EUC-KR" || name == "CP949";
  if (doubleByte) SetMultiByteTextSearch(0x81, 0xFE);
  else SetSingleByteTextSearch();
}

void ChooseTextSearchModeFromLocale() {
  // Without this the process stays in the "C" locale, whose codeset says nothing about the user's.
  std::setlocale(LC_CTYPE, "");
  ChooseTextSearchModeForCharset(nl_langinfo(CODESET));
}
