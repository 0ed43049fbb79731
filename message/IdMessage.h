#pragma once
// One mail message in memory: its header fields, its raw header lines, the
// body lines outside any MIME part and its decoded parts.
//
// A message is reused: ClearMessage resets it before each fetch, reception
// fills RawHeaders and calls ApplyHeaders, which sets the fields, then reads
// the body into Body and Parts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "headers/IdBudget.h"
#include "headers/IdClasses.h"
#include "headers/IdEMailAddress.h"
#include "message/IdHeaderList.h"
#include "message/IdMIMEBoundary.h"
#include "message/IdMessageParts.h"

// Priority: one byte. Header processing can store values outside the five
// named ones (X-Priority 0 gives 255, 6 gives 5), so the byte is kept as it is.
enum TIdMessagePriority : std::uint8_t { mpHighest, mpHigh, mpNormal, mpLow, mpLowest };

enum TIdMessageEncoding { meMIME, meUU };

// The header-encoding kinds of encoded words, for OnInitializeISO.
enum TTransfer { bit7, bit8, iso2022jp };

// Asked, when header lines are generated for sending, for the transfer kind,
// the encoding letter and the charset of encoded words.
using TIdInitializeIsoEvent =
    std::function<void(TTransfer& transferHeader, char& headerEncoding, std::string& charSet)>;

class TIdMessage {
public:
  // Every field empty, Date 0, Priority mpNormal, Encoding meMIME,
  // AttachmentEncoding "MIME".
  TIdMessage();
  virtual ~TIdMessage() = default;
  TIdMessage(const TIdMessage&) = delete;
  TIdMessage& operator=(const TIdMessage&) = delete;

  // Resets the header fields (address lists and items, Date, NewsGroups,
  // Organization, References, Subject, Priority, the content fields,
  // RawHeaders, ExtraHeaders, the boundary stack), then destroys the parts
  // and empties Body. Keeps AttachmentEncoding, Encoding, NoDecode, NoEncode,
  // OnInitializeISO and MessageId. Attachment files stay on disk.
  virtual void ClearMessage();

  // Fills the header fields from RawHeaders (see IdMessageHeaders.cpp for the
  // rules). Every field it handles is overwritten, with an empty or default
  // value when its header is absent; Body, Parts, ExtraHeaders, BccList and
  // the settings are not touched. An address header the parser rejects ("@
  // Outside address") keeps what was parsed of it and the other headers are
  // still applied. Raises only what ParseInternetDate raises (the time-zone
  // error).
  void ApplyHeaders();
  // Only the fields a list row reads, set as ApplyHeaders sets them:
  // ContentType and CharSet (the charset of raw header bytes), Subject and
  // Date; the others are not touched. A listing applies these alone, since a
  // row takes its sender from the raw From line (one parse of it, not two)
  // and shows no other address. Raises as ApplyHeaders.
  void ApplyListedHeaders();

  // Calls OnInitializeISO when set.
  virtual void DoInitializeIso(TTransfer& transferHeader, char& headerEncoding, std::string& charSet);

  // Stored for sending; setting it also sets AttachmentEncoding ("UUE" for
  // meUU, "MIME" for meMIME).
  TIdMessageEncoding Encoding() const { return encoding_; }
  void SetEncoding(TIdMessageEncoding encoding);

  // Held by Parts; see TIdMessageParts::SetAttachmentEncoding (raises
  // "Message encoder not found: <name>" for an unregistered name).
  const std::string& AttachmentEncoding() const { return Parts.AttachmentEncoding(); }
  void SetAttachmentEncoding(std::string_view name) { Parts.SetAttachmentEncoding(name); }

  // On exactly when Date is 0. Setting it on sets Date to 0; setting it off
  // leaves Date as it is.
  bool UseNowForDate() const { return Date == 0.0; }
  void SetUseNowForDate(bool useNow);

  TStrings Body;  // lines of the body outside any part
  TIdEMailAddressList BccList;
  std::string CharSet;  // from Content-Type, in capitals
  TIdEMailAddressList CCList;
  std::string ContentType;
  std::string ContentTransferEncoding;
  std::string ContentDisposition;
  TDateTime Date = 0;  // local time of the Date header; 0 for none
  TIdHeaderList ExtraHeaders;  // added when sending; reception never fills it
  TIdEMailAddressItem From;  // the first mailbox of From
  TIdEMailAddressList AdditionalFrom;  // the mailboxes of From after the first (RFC 5322 allows several)
  TStrings NewsGroups;  // one group per line
  bool NoEncode = false;  // sending only
  bool NoDecode = false;  // on: the body is stored raw in Body, no parts
  std::string Organization;
  TIdMessagePriority Priority = mpNormal;
  TIdEMailAddressItem ReceiptRecipient;
  TIdEMailAddressList Recipients;  // the To addresses
  std::string References;
  TIdEMailAddressList ReplyTo;
  std::string Subject;
  TIdEMailAddressItem Sender;
  TIdInitializeIsoEvent OnInitializeISO;

  TIdHeaderList RawHeaders;  // the header lines as received
  TIdMessageParts Parts;  // decoded parts, in reading order
  TIdMIMEBoundary MIMEBoundary;  // boundaries of the message being read
  std::string MessageId;
  // The message ended before it was complete: inside the header of a MIME
  // part, or inside a multipart body whose closing boundary line never came.
  // Every part read up to the cut is kept.
  bool Truncated = false;
  // Reception reached one of the message's limits (headers/IdBudget.h):
  // the lines after kMaxPartsPerMessage parts were read as body text, a
  // multipart past kMaxPartDepth levels as a single part, or parts past the
  // field allowance kept no content fields. Nothing of the content is lost.
  bool LimitReached = false;
  // What reception has spent of the message's allowances.
  TIdMessageSpending Spent;

private:
  TIdMessageEncoding encoding_ = meMIME;
};
