// The header values of the sample mailbox, read the way a received message's
// headers are: lines into a header list, then dates, encoded words and
// addresses.
#include <gtest/gtest.h>

#include "headers/IdCoderHeader.h"
#include "headers/IdDateTime.h"
#include "headers/IdEMailAddress.h"
#include "headers/IdGlobal.h"
#include "headers/IdInternetDate.h"
#include "headers/LocalTimeZone.h"
#include "message/IdHeaderList.h"
#include "support/TestData.h"

namespace {
// Gets the TZ save and restore because the test below fixes the zone.
class SampleHeadersTest : public LocalTimeZoneTest {};

// The header lines of a message: everything before the first empty line.
TIdHeaderList HeadersOf(const std::string& message) {
  // The first empty line ends the header block; if there is none, the whole text is taken as
  // headers.
  const std::size_t end = message.find("\r\n\r\n");
  TIdHeaderList headers;
  headers.SetText(message.substr(0, end == std::string::npos ? message.size() : end));
  return headers;
}
}  // namespace

TEST_F(SampleHeadersTest, DateSenderAndSubject) {
  struct Case {
    const char* file;
    const char* time;
    const char* senderName;
    const char* senderAddress;
    const char* subject;
  } cases[] = {
      {"01-big5-plain.eml", "09:15:00", "Chen Mei-Ling", "meiling@example.tw", "=?Big5?B?xXeq76jPpc62bKXzvlzFqr65?="},
      {"02-big5-reply.eml", "10:30:00", "Wang, Da-Wei", "dawei@example.tw", "Re: =?Big5?B?t3zEs67JtqE=?= (2)"},
      {"03-utf8-qp.eml", "11:05:00", "J\xFCrgen M\xFCller", "juergen@example.de", "=?UTF-8?B?R3LDvMOfZSDlj7DljJc=?="},
      {"04-picture.eml", "12:40:00", "Lin Hsiao-Wen", "hsiaowen@example.tw", "=?Big5?B?t9Ok+Q==?="},
      {"05-nested-alternative.eml", "13:20:00", "Finance", "finance@example.com", "Quarterly report"},
      {"06-quoted-printable.eml", "14:00:00", "QP Sender", "qp@example.de", "Gr\xFC\xDF" "e mit quoted-printable"},
      {"07-uuencode.eml", "15:10:00", "Old Timer", "uucp@example.org", "uuencoded files"},
      {"08-xxencode.eml", "16:45:00", "Old Timer", "uucp@example.org", "xxencoded file"},
      {"09-base64-single.eml", "17:30:00", "Base64", "b64@example.tw", "=?Big5?B?s+akQLOhpMA=?="},
  };
  // The expected day and times are those seen at UTC+8, so the zone is fixed before any date is
  // parsed.
  UseZone(kTaipeiZone);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const TIdHeaderList headers = HeadersOf(ReadTestData(std::string("samples/") + c.file));
    // Header names are looked up without regard to case, so "date" and "From" both match.
    const TDateTime date = ParseInternetDate(headers.HeaderValue("date"));
    EXPECT_EQ(DecodeDateTime(date).Day, 16);
    EXPECT_EQ(TimeOfDayText(date), c.time);
    // Encoded words in From are decoded before the address is parsed, so the display name is
    // compared in decoded form.
    const TIdEMailAddressItem from(DecodeEncodedWords(headers.HeaderValue("From")));
    EXPECT_EQ(from.Name, c.senderName);
    EXPECT_EQ(from.Address, c.senderAddress);
    // For several samples, the expected subject is still an encoded word.
    EXPECT_EQ(DecodeEncodedWords(headers.HeaderValue("Subject")), c.subject);
    TIdEMailAddressList to;
    to.ParseAddresses(headers.HeaderValue("To"));
    // ASSERT rather than EXPECT, so that to[0] is never read from an empty list.
    ASSERT_EQ(to.Count(), 1);
    EXPECT_EQ(to[0].Text(), "demo@mailreader.example");
  }
}
