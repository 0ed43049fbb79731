/*
 * Builds the table of hostile message shapes from sizes divided by sizeDivisor. Each Write lambda
 * captures those sizes by value, so it can regenerate the same bytes on every call after
 * HostileShapes returns. The expected outcomes are tied to the limits in IdBudget.h. The
 * empty-part and one-byte-attachment shapes expect kMaxPartsPerMessage plus one part and
 * LimitReached. HostileShapeText runs one writer into a string for callers that need the bytes
 * whole.
 */
#include "support/HostileShapes.h"

#include <sstream>

#include "headers/IdBudget.h"

namespace {

// Peak memory bounds in MiB. Only the one-byte attachment shape, which makes the most attachments,
// gets the larger bound.
constexpr std::int64_t kPeakMiB = 32;
constexpr std::int64_t kPeakManyPartsMiB = 48;

std::string MultipartHeader(const std::string& subject, const std::string& boundary) {
  return "Subject: " + subject + "\r\nContent-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
}

// A boundary of size characters, different for each level.
std::string LongBoundary(int level, std::size_t size) { return std::to_string(level) + std::string(size, 'b'); }

}  // namespace

std::vector<THostileShape> HostileShapes(int sizeDivisor) {
  // A divisor below 1 counts as 1. With d = 4, emptyParts is 250000, textLines 2500 and
  // nestBoundary 65536.
  const int d = sizeDivisor < 1 ? 1 : sizeDivisor;
  const int emptyParts = 1000000 / d;
  const int textParts = 24;
  const int textLines = 10000 / d;
  const int beginLines = 1000000 / d;
  const int headerLines = 2000000 / d;
  const int nestLevels = 40;
  const std::size_t nestBoundary = std::size_t{256 * 1024} / static_cast<std::size_t>(d);
  const int oneByteAttachments = 100000 / d;
  const int namedParts = 80 / d;
  const std::size_t nameSize = std::size_t{256 * 1024};
  const int rest = 1;  // the body text after a cut, held in one file
  // "a," is appended until the text reaches this size, so it overshoots by at most one byte. With
  // d = 1, a "Reply-To: " line plus CR LF stays well under kMaxHeaderFieldBytes.
  const std::size_t addressFieldBytes = kMaxHeaderFieldBytes / static_cast<std::size_t>(d) - 64;
  // Each entry lists Name, Write, Parts, Attachments, FilesAtMost, LimitReached and PeakMiB, in
  // that order.
  return {
      {"a message of empty parts",
       [=](std::ostream& out) {
         out << MultipartHeader("empty parts", "B");
         // Each part has an empty header and the one-byte body "x".
         for (int i = 0; i < emptyParts; ++i) out << "--B\r\n\r\nx\r\n";
         out << "--B--\r\n";
       },
       kMaxPartsPerMessage + rest, 0, 1, true, kPeakMiB},
      {"text parts just under a text's memory bound",
       [=](std::ostream& out) {
         out << MultipartHeader("large texts", "B");
         // Lines are 100 bytes with CR LF, so each part is 1,000,000 bytes at d = 1. Each of the
         // 24 parts may take one file.
         const std::string line = std::string(98, 't') + "\r\n";
         for (int part = 0; part < textParts; ++part) {
           out << "--B\r\nContent-Type: text/plain\r\n\r\n";
           for (int i = 0; i < textLines; ++i) out << line;
         }
         out << "--B--\r\n";
       },
       textParts, 0, textParts, false, kPeakMiB},
      {"begin lines that start no block",
       [=](std::ostream& out) {
         out << "Subject: begin\r\n\r\n";
         // Each line has the form of a uuencode header, but no encoded lines or "end" follow it.
         for (int i = 0; i < beginLines; ++i) out << "begin 644 x\r\n";
       },
       1, 0, 1, false, kPeakMiB},
      {"a part header of empty fields",
       [=](std::ostream& out) {
         out << MultipartHeader("part header", "B") << "--B\r\n";
         // At d = 1 these are 2,000,000 four-byte fields, 8 MB of header for a single part that
         // makes no file.
         for (int i = 0; i < headerLines; ++i) out << "a:\r\n";
         out << "\r\nbody\r\n--B--\r\n";
       },
       1, 0, 0, false, kPeakMiB},
      {"nested parts with long boundaries",
       [=](std::ostream& out) {
         out << MultipartHeader("nested", LongBoundary(0, nestBoundary));
         // Each level's part is itself multipart, announcing the next level's boundary. Forty
         // levels therefore use boundaries 0 through 40.
         for (int level = 0; level < nestLevels; ++level) {
           out << "--" << LongBoundary(level, nestBoundary) << "\r\nContent-Type: multipart/mixed; boundary=\""
               << LongBoundary(level + 1, nestBoundary) << "\"\r\n\r\n";
         }
         out << "--" << LongBoundary(nestLevels, nestBoundary) << "\r\n\r\ninnermost\r\n";
         // The closing lines run from the innermost boundary, 40, back out to 0.
         for (int level = nestLevels; level >= 0; --level) out << "--" << LongBoundary(level, nestBoundary) << "--\r\n";
       },
       1, 0, 1, false, kPeakMiB},
      {"one-byte attachments",
       [=](std::ostream& out) {
         out << MultipartHeader("attachments", "B");
         for (int i = 0; i < oneByteAttachments; ++i)
           out << "--B\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\nQQ==\r\n";
         out << "--B--\r\n";
       },
       kMaxPartsPerMessage + rest, kMaxPartsPerMessage, 1, true, kPeakManyPartsMiB},
      {"attachments with long names",
       [=](std::ostream& out) {
         out << MultipartHeader("names", "B");
         // The filename is 256 KiB whatever d is, so only the count shrinks. At d = 1 that is 80
         // names, 20 MiB in all.
         const std::string name(nameSize, 'n');
         for (int i = 0; i < namedParts; ++i)
           out << "--B\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"" << name
               << "\"\r\nContent-Transfer-Encoding: base64\r\n\r\nQQ==\r\n";
         out << "--B--\r\n";
       },
       namedParts, namedParts, 0, true, kPeakMiB},
      {"the most parts, each at its memory allowance",
       [=](std::ostream& out) {
         out << MultipartHeader("small texts", "B");
         const std::string line = std::string(66, 's') + "\r\n";  // 15 lines: 1020 bytes, 30 line ends
         // Exactly kMaxPartsPerMessage parts, so the cap is met but not passed and LimitReached is
         // false.
         for (int part = 0; part < kMaxPartsPerMessage; ++part) {
           out << "--B\r\n\r\n";
           for (int i = 0; i < 15; ++i) out << line;
         }
         out << "--B--\r\n";
       },
       kMaxPartsPerMessage, 0, 0, false, kPeakMiB},
      {"address fields of the shortest addresses",
       [=](std::ostream& out) {
         std::string addresses;
         while (addresses.size() < addressFieldBytes) addresses += "a,";
         // Five fields each carry the same list of one-letter addresses.
         for (const char* field : {"From", "To", "Cc", "Reply-To", "Sender"})
           out << field << ": " << addresses << "\r\n";
         out << "Subject: addresses\r\n\r\nbody\r\n";
       },
       0, 0, 0, false, kPeakMiB},
  };
}

std::string HostileShapeText(const THostileShape& shape) {
  std::ostringstream out;
  shape.Write(out);
  // Calling str() on an rvalue stream, as C++20 allows, moves the buffer out rather than copying
  // it.
  return std::move(out).str();
}
