/*
 * Sets up and resets a TIdMessage: the constructor and ClearMessage empty every field, SetEncoding
 * keeps AttachmentEncoding in step with the encoding, and SetUseNowForDate works through Date
 * alone, where 0 means now.
 */
#include "message/IdMessage.h"

TIdMessage::TIdMessage() {
  ClearMessage();
  encoding_ = meMIME;  // stored directly: AttachmentEncoding is already "MIME"
}

void TIdMessage::ClearMessage() {
  CCList.Clear();
  BccList.Clear();
  Date = 0;
  From.SetText("");
  AdditionalFrom.Clear();
  NewsGroups.Clear();
  Organization.clear();
  References.clear();
  ReplyTo.Clear();
  Subject.clear();
  Recipients.Clear();
  Priority = mpNormal;
  ReceiptRecipient.SetText("");
  ContentType.clear();
  CharSet.clear();
  ContentTransferEncoding.clear();
  ContentDisposition.clear();
  Sender.SetText("");
  RawHeaders.Clear();
  ExtraHeaders.Clear();
  MIMEBoundary.ClearBoundaries();
  SetUseNowForDate(true);
  Parts.Clear();
  Body.Clear();
  Truncated = false;
  LimitReached = false;
  Spent = {};
}

void TIdMessage::DoInitializeIso(TTransfer& transferHeader, char& headerEncoding, std::string& charSet) {
  if (OnInitializeISO) OnInitializeISO(transferHeader, headerEncoding, charSet);
}

void TIdMessage::SetEncoding(TIdMessageEncoding encoding) {
  encoding_ = encoding;
  // meUU maps to "UUE" and any other value, meMIME included, to "MIME".
  SetAttachmentEncoding(encoding == meUU ? "UUE" : "MIME");
}

void TIdMessage::SetUseNowForDate(bool useNow) {
  // Turning it off leaves a zero Date as it is, so UseNowForDate stays on until a date is stored.
  if (useNow) Date = 0;
}
