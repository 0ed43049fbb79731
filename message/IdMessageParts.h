#pragma once
// The decoded parts of a message: text parts (TIdText) and attachments
// (TIdAttachment), owned by the message's parts collection.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "headers/IdClasses.h"
#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"
#include "message/IdHeaderList.h"
#include "message/IdMessageEncoders.h"

// The base of all parts: its content headers and further header lines.
// Parts are made only through TIdMessageParts::Add, which refuses the base
// class itself.
class TIdMessagePart {
public:
  virtual ~TIdMessagePart() = default;
  TIdMessagePart(const TIdMessagePart&) = delete;
  TIdMessagePart& operator=(const TIdMessagePart&) = delete;

  // The class name, as the assignment error shows it.
  virtual const char* ClassName() const { return "TIdMessagePart"; }

  // The "Content-Type" header of PartHeaders: read unfolded, written folded;
  // writing an empty value removes the header.
  std::string ContentType() const { return PartHeaders.HeaderValue("Content-Type"); }
  void SetContentType(std::string_view value) { PartHeaders.SetHeader("Content-Type", value); }
  // The "Content-Transfer-Encoding" header of PartHeaders, likewise.
  std::string ContentTransfer() const { return PartHeaders.HeaderValue("Content-Transfer-Encoding"); }
  void SetContentTransfer(std::string_view value) { PartHeaders.SetHeader("Content-Transfer-Encoding", value); }

  // Copies from a part of exactly the same class (see the part classes for
  // what is copied); raises EAssignError "Cannot assign a <source class> to a
  // <this class>" for any other.
  virtual void Assign(const TIdMessagePart& source);

  // Where the part sits in the message: the index in the message's Parts of
  // the multipart part it is a part of (whose own entry holds that
  // multipart's header and preamble); -1 for a part of the message's own
  // body. Reception sets it; indexes shift when a part is deleted.
  int ParentPart = -1;
  // Further header lines of the part.
  TIdHeaderList ExtraHeaders;
  // The part's own content header lines.
  TIdHeaderList PartHeaders;

protected:
  TIdMessagePart() = default;
  // The part-level copy: ContentTransfer, ContentType and ExtraHeaders.
  void AssignPart(const TIdMessagePart& source);
  // Raises the assignment error unless source is of exactly this class.
  void CheckSameClass(const TIdMessagePart& source) const;
};

// A text part: its decoded text, one line per entry (lines end as
// FindLineEnd, headers/IdLineEnd.h, says: a lone CR stays in its line); or, for a text too
// large to be held as lines, in the file at SavedFilePath (TextLines then
// stays empty; ReadTextFileLines, message/IdTextSpill.h, reads it back).
class TIdText : public TIdMessagePart {
public:
  explicit TIdText(const TStrings* lines = nullptr) {
    if (lines != nullptr) TextLines.Assign(*lines);
  }
  const char* ClassName() const override { return "TIdText"; }
  // Copies the part headers, TextLines, SavedFilePath and BodyOutsideParts.
  void Assign(const TIdMessagePart& source) override;

  TStrings TextLines;
  // The file holding the decoded text when it is too large for TextLines;
  // empty otherwise.
  std::string SavedFilePath;
  // True for the message's own body lines outside any part (a preamble, an
  // epilogue, the lines past the reader's limits) that grew too long to be
  // held in the message's Body and went to the file instead; such a text
  // keeps the message's Content-Type, so its type cannot tell it apart.
  bool BodyOutsideParts = false;
};

// An attachment: its decoded content, held in Content while it is small
// (up to kPartMemoryBytes, headers/IdBudget.h), else in the file at
// SavedFilePath. Destroying the part never deletes that file.
class TIdAttachment : public TIdMessagePart {
public:
  // SavedFilePath := path; SuggestedName := the last element of path (after
  // its last "/" or "\"; the whole path when it has neither).
  explicit TIdAttachment(std::string_view path = {});
  const char* ClassName() const override { return "TIdAttachment"; }
  // Copies the part headers, ContentDisposition and SuggestedName; not
  // SavedFilePath.
  void Assign(const TIdMessagePart& source) override;

  // The "Content-Disposition" header of PartHeaders: read unfolded, written folded.
  std::string ContentDisposition() const { return PartHeaders.HeaderValue("Content-Disposition"); }
  void SetContentDisposition(std::string_view value) { PartHeaders.SetHeader("Content-Disposition", value); }

  // The file name the part's headers propose, as bytes.
  std::string SuggestedName;
  // The same name as UTF-8, for readers that show Unicode: decoded from the
  // charset the message gives for it, or taken as UTF-8 when it is. Empty
  // when neither holds: a front end reads SuggestedName with its fallback
  // charset (AttachmentNameText, app/common/MessageDisplay.h).
  std::string SuggestedNameUtf8;
  // Full path of the file holding the decoded content; empty while the
  // content is held in Content.
  std::string SavedFilePath;
  // The decoded content when it is held in memory.
  std::string Content;

  // Whether the content lives in a file (SavedFilePath).
  bool InFile() const { return !SavedFilePath.empty(); }
  // The size of the decoded content in bytes; -1 when its file cannot be read.
  std::int64_t ContentSize() const;
  // For a reader that needs a path: moves content held in memory into a new
  // temporary file (platform/IdTempFile.h) and returns SavedFilePath. Raises
  // the file-creation or write error; the content then stays in memory.
  const std::string& StoreInFile();
};

// The parts of a message, in the order they were read. Owns its parts:
// Delete and Clear destroy them (attachment files stay on disk).
class TIdMessageParts {
public:
  // AttachmentEncoding starts as "MIME".
  TIdMessageParts() { SetAttachmentEncoding("MIME"); }
  TIdMessageParts(const TIdMessageParts&) = delete;
  TIdMessageParts& operator=(const TIdMessageParts&) = delete;

  // Creates a part of class Part that joins the collection at its end and
  // returns it. Part must be TIdText, TIdAttachment or another descendant;
  // the base class itself raises EIdCanNotCreateMessagePart "TIdMessagePart
  // can not be created.  Use descendant classes. " and nothing joins.
  template <class Part, class... Args>
  Part& Add(Args&&... args) {
    static_assert(std::is_base_of_v<TIdMessagePart, Part>);
    if constexpr (std::is_same_v<Part, TIdMessagePart>) {
      throw EIdCanNotCreateMessagePart(RSIdText::CanNotCreateMessagePart);
    } else {
      auto part = std::make_unique<Part>(std::forward<Args>(args)...);
      Part& added = *part;
      parts_.push_back(std::move(part));
      return added;
    }
  }

  int Count() const { return static_cast<int>(parts_.size()); }
  // The part at a 0-based index; raises EListError outside 0..Count()-1.
  TIdMessagePart& Items(int index);
  const TIdMessagePart& Items(int index) const;
  TIdMessagePart& operator[](int index) { return Items(index); }
  const TIdMessagePart& operator[](int index) const { return Items(index); }
  // The part at the index as a Part, or nullptr when it is of another class.
  template <class Part>
  Part* ItemAs(int index) {
    return dynamic_cast<Part*>(&Items(index));
  }
  template <class Part>
  const Part* ItemAs(int index) const {
    return dynamic_cast<const Part*>(&Items(index));
  }

  // Destroys the part at the index; raises EListError outside 0..Count()-1.
  void Delete(int index);
  // Destroys every part.
  void Clear() { parts_.clear(); }

  // The number of text parts and of attachments.
  int TextPartCount() const;
  int AttachmentCount() const;

  // The name of the message encoder that writes attachments when sending.
  const std::string& AttachmentEncoding() const { return attachmentEncoding_; }
  // Looks name up among the registered message encoders (without regard to
  // case) and stores it with its encoder; raises EIdException "Message encoder
  // not found: <name>" when none has that name, and keeps the old value.
  void SetAttachmentEncoding(std::string_view name);
  const TIdMessageEncoderInfo* MessageEncoderInfo() const { return encoderInfo_; }

private:
  void CheckIndex(int index) const;
  std::vector<std::unique_ptr<TIdMessagePart>> parts_;
  std::string attachmentEncoding_;
  const TIdMessageEncoderInfo* encoderInfo_ = nullptr;
};
