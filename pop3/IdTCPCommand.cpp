// The command side of the connection: commands, replies and their checks.
#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"
#include "pop3/IdTCPConnection.h"

TIdReplyCode TIdTCPConnection::SendCommand(const std::string& line, TIdReplyCode allowedCode) {
  return SendCommand(line, allowedCode == -1 ? TIdReplyCodes{} : TIdReplyCodes{allowedCode});
}

TIdReplyCode TIdTCPConnection::SendCommand(const std::string& line, const TIdReplyCodes& allowedCodes) {
  WriteLine(line);
  return ExpectReply(allowedCodes);
}

TIdReplyCode TIdTCPConnection::ExpectReply(const TIdReplyCodes& allowedCodes) {
  ReadReply();
  return CheckReply(static_cast<TIdReplyCode>(lastReply_.NumericCode()), allowedCodes);
}

std::string TIdTCPConnection::ReadNonEmptyLine(int attempts) {
  std::string line;
  for (int i = 0; i < attempts; ++i) {
    line = Trim(ReadLine());
    if (!line.empty()) break;
  }
  return line;
}

void TIdTCPConnection::ReadReply() {
  try {
    // The server may think before it answers (each wait has ReadTimeout);
    // once it answers, the reply is an answer that must keep its pace.
    if (input_.ByteCount() == 0) FillInputBuffer();
    const TIdAnswerBudget reply(*this, -1, nullptr);
    ReadReplyLines();
  } catch (const EIdReadLnMaxLineLengthExceeded&) {
    DropOutOfStep();
    throw;
  } catch (const EIdReplyTooLong&) {
    DropOutOfStep();
    throw;
  }
}

bool TIdTCPConnection::ReplyContinues(const std::string& firstLine) const {
  return firstLine.size() > 3 && firstLine[3] == '-';
}

void TIdTCPConnection::ReadReplyLines() {
  const auto tooLong = [] {
    return EIdReplyTooLong(
        Format(RSIdText::ReplyTooLong, static_cast<int>(kMaxReplyLines), static_cast<int>(kMaxReplyBytes)));
  };
  TStrings lines;
  // Blank lines before a reply are skipped, as many as a reply may have
  // lines: a server sending nothing else would be read for ever.
  std::string line = ReadNonEmptyLine(static_cast<int>(kMaxReplyLines));
  if (line.empty()) throw tooLong();
  lines.Add(line);
  if (ReplyContinues(line)) {
    // A multi-line reply "nnn-...": it ends with the line "nnn ..." (or a
    // line shorter than four bytes), which belongs to it. What it may hold
    // is bounded: a server that never sends the last line would be kept
    // line by line.
    const std::string tag = line.substr(0, 3) + " ";
    std::size_t bytes = line.size();
    do {
      line = ReadNonEmptyLine(static_cast<int>(kMaxReplyLines));
      if (line.empty()) throw tooLong();
      bytes += line.size();
      if (static_cast<std::size_t>(lines.Count()) >= kMaxReplyLines || bytes > kMaxReplyBytes)
        throw tooLong();
      lines.Add(line);
    } while (line.size() >= 4 && !SameText(std::string_view(line).substr(0, 4), tag));
  }
  lastReply_.ParseReplyLines(lines);
}

TIdReplyCode TIdTCPConnection::CheckReply(TIdReplyCode code, const TIdReplyCodes& allowedCodes) {
  if (allowedCodes.empty()) return code;
  for (const TIdReplyCode allowed : allowedCodes)
    if (allowed == code) return code;
  RaiseReplyError();
  return code;  // not reached: RaiseReplyError always raises
}

void TIdTCPConnection::RaiseReplyError() {
  throw EIdProtocolReplyError(lastReply_.NumericCode(), lastReply_.Text().Text());
}
