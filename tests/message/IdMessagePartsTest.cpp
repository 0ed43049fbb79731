/*
 * Tests for the part list and its parts. Parts are added by type with their constructor arguments,
 * and the base part type is refused. ItemAs gives the typed part or null, and the per-kind counts
 * follow adds and deletes. Attachments take their suggested name from the last element of a path.
 * Part header accessors write folded headers and read them back unfolded. Assign copies only
 * between parts of the same class.
 */
#include "message/IdMessageParts.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(IdMessageParts, BasePartCannotBeCreated) {
  TIdMessageParts parts;
  try {
    parts.Add<TIdMessagePart>();
    FAIL() << "no exception";
  } catch (const EIdCanNotCreateMessagePart& e) {
    // The exact text matters, including the two spaces and the trailing space.
    EXPECT_EQ(e.Message(), "TIdMessagePart can not be created.  Use descendant classes. ");
  }
  EXPECT_EQ(parts.Count(), 0);
}

TEST(IdMessageParts, PartsJoinInOrderAndAreTyped) {
  TIdMessageParts parts;
  TStrings lines;
  lines.Add("one");
  lines.Add("two");
  // Add returns the new part by reference; the TStrings given are copied into TextLines, which
  // joins them with CR LF.
  TIdText& text = parts.Add<TIdText>(&lines);
  parts.Add<TIdAttachment>("/tmp/Mail1234.tmp");
  parts.Add<TIdText>();
  ASSERT_EQ(parts.Count(), 3);
  EXPECT_EQ(&parts[0], &text);
  EXPECT_EQ(text.TextLines.Text(), "one\r\ntwo\r\n");
  EXPECT_EQ(parts.ItemAs<TIdText>(2)->TextLines.Count(), 0);
  // A part of another class gives nullptr rather than an exception.
  EXPECT_EQ(parts.ItemAs<TIdText>(1), nullptr);
  // The const overload of ItemAs is checked as well.
  EXPECT_NE(std::as_const(parts).ItemAs<TIdAttachment>(1), nullptr);
  EXPECT_EQ(parts.ItemAs<TIdAttachment>(1)->SavedFilePath, "/tmp/Mail1234.tmp");
  EXPECT_EQ(parts.TextPartCount(), 2);
  EXPECT_EQ(parts.AttachmentCount(), 1);
  // Index 3 equals Count, the first index out of range.
  EXPECT_THROW(parts.Items(3), EListError);
  parts.Delete(0);
  EXPECT_EQ(parts.Count(), 2);
  // Deleting the text at index 0 shifts the attachment down but leaves the per-kind counts right.
  EXPECT_EQ(parts.AttachmentCount(), 1);
  parts.Clear();
  EXPECT_EQ(parts.Count(), 0);
}

TEST(IdAttachment, SuggestedNameIsTheLastPathElement) {
  // The name is whatever follows the last '/' or '\\'. A path ending in a separator, or an empty
  // path, gives an empty name, and SavedFilePath keeps the path unchanged.
  struct Case { const char* path; const char* name; } cases[] = {
      {"/tmp/mail/report.pdf", "report.pdf"},
      {"C:\\Temp\\report.pdf", "report.pdf"},
      {"report.pdf", "report.pdf"},
      {"/tmp/dir/", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TIdAttachment attachment(c.path);
    EXPECT_EQ(attachment.SuggestedName, c.name);
    EXPECT_EQ(attachment.SavedFilePath, c.path);
  }
}

TEST(IdMessagePart, HeaderAccessorsReadAndWritePartHeaders) {
  TIdAttachment part;
  part.SetContentType("application/octet-stream; name=\"a.bin\"");
  part.SetContentTransfer("base64");
  part.SetContentDisposition("attachment; filename=\"a.bin\"");
  // Header lookup ignores case: the value set as Content-Type is found as "content-type".
  EXPECT_EQ(part.PartHeaders.HeaderValue("content-type"), "application/octet-stream; name=\"a.bin\"");
  EXPECT_EQ(part.ContentTransfer(), "base64");
  EXPECT_EQ(part.ContentDisposition(), "attachment; filename=\"a.bin\"");

  // Written folded, read back unfolded.
  const std::string longType = "application/x-long; name=" + std::string(50, 'n') + "; x-note=" + std::string(30, 'x');
  part.SetContentType(longType);
  EXPECT_GT(part.PartHeaders.Count(), 3);  // folded over several lines
  EXPECT_EQ(part.ContentType(), longType);
  // Setting an empty value removes the header rather than leaving an empty field.
  part.SetContentType("");
  EXPECT_EQ(part.PartHeaders.FindHeader("Content-Type"), -1);
  EXPECT_EQ(part.ContentType(), "");
}

TEST(IdMessagePart, AssignCopiesFromTheSameClassOnly) {
  TIdMessageParts parts;
  TIdAttachment& source = parts.Add<TIdAttachment>("/tmp/source.bin");
  source.SetContentType("image/png");
  source.SetContentTransfer("base64");
  source.SetContentDisposition("attachment");
  source.ExtraHeaders.Add("X-Note: kept");
  TIdAttachment& copy = parts.Add<TIdAttachment>("/tmp/copy.bin");
  // Headers, extra headers and the suggested name are copied; the target keeps its own
  // SavedFilePath.
  copy.Assign(source);
  EXPECT_EQ(copy.ContentType(), "image/png");
  EXPECT_EQ(copy.ContentTransfer(), "base64");
  EXPECT_EQ(copy.ContentDisposition(), "attachment");
  EXPECT_EQ(copy.ExtraHeaders.Text(), "X-Note: kept\r\n");
  EXPECT_EQ(copy.SuggestedName, "source.bin");
  EXPECT_EQ(copy.SavedFilePath, "/tmp/copy.bin");

  TIdText& text = parts.Add<TIdText>();
  text.TextLines.Add("line");
  text.SetContentType("text/plain");
  TIdText& textCopy = parts.Add<TIdText>();
  textCopy.Assign(text);
  EXPECT_EQ(textCopy.TextLines.Text(), "line\r\n");
  EXPECT_EQ(textCopy.ContentType(), "text/plain");

  // Assigning across the two part classes raises EAssignError naming both classes.
  struct Case { const char* name; TIdMessagePart& target; const TIdMessagePart& source; const char* message; } cases[] = {
      {"text to attachment", copy, text, "Cannot assign a TIdText to a TIdAttachment"},
      {"attachment to text", textCopy, source, "Cannot assign a TIdAttachment to a TIdText"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.target.Assign(c.source);
      FAIL() << "no exception";
    } catch (const EAssignError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // The failed Assign left the target's text as it was.
  EXPECT_EQ(textCopy.TextLines.Text(), "line\r\n");
}

}  // namespace
