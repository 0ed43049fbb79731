#pragma once
// What a received part keeps of its header: its content fields and, for an
// attachment, the names it proposes, within the message's allowance for
// them (kMessagePartFieldBytes, headers/IdBudget.h).
class TIdMessage;
class TIdMessageDecoder;
class TIdMessagePart;

// Sets part's place in the message (ParentPart), then its suggested names
// (attachments), Content-Transfer-Encoding, Content-Type and (attachments)
// Content-Disposition from what decoder read, in that order. One that does not fit what is left of the message's
// allowance is not kept, and the message's LimitReached is set.
void KeepPartFields(TIdMessage& message, const TIdMessageDecoder& decoder, TIdMessagePart& part);
