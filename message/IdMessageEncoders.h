#pragma once
// The names of the message encoders (the sending side writes attachments as
// "MIME", "UUE" or "XXE"). Reading mail needs only the names: a message's
// AttachmentEncoding must name a registered encoder.
#include <string>
#include <string_view>

struct TIdMessageEncoderInfo {
  std::string Name;
};

// The registered encoder whose name equals name without regard to case, or
// nullptr. The registry is filled on first use with "UUE", "XXE" and "MIME",
// in that order, and never changes afterwards.
const TIdMessageEncoderInfo* FindMessageEncoder(std::string_view name);
