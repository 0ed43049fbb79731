#pragma once
// Messages shaped to make reception cost the most for the fewest bytes, each
// written as it is generated (never held whole by the generator), with what
// the reader makes of it and the memory it may take for it.
//
// Every line ends with CR LF and none starts with ".", so the bytes are at
// once a message file and the lines a POP3 server sends after "+OK" (add the
// final "." line).
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct THostileShape {
  const char* Name;
  std::function<void(std::ostream&)> Write;
  int Parts;            // parts of the message read
  int Attachments;      // of them, attachments
  int FilesAtMost;      // temporary files reception may make for it
  bool LimitReached;    // TIdMessage::LimitReached
  std::int64_t PeakMiB; // peak resident memory of the command-line reader
};

// The table. With sizeDivisor above 1 the shapes shrink (for sanitizer
// builds, where only the outcome is checked), keeping each past its limit.
std::vector<THostileShape> HostileShapes(int sizeDivisor = 1);

// The shape's bytes as one text.
std::string HostileShapeText(const THostileShape& shape);
