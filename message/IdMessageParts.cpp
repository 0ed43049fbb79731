/*
 * Implements copying between parts, moving an attachment's in-memory content into a temporary
 * file, and the indexed parts collection. Each Assign first demands that source have exactly this
 * dynamic class, then copies the shared headers through AssignPart, then its own fields. The
 * collection checks indexes, counts parts by class, and validates an attachment encoding before
 * storing it.
 */
#include "message/IdMessageParts.h"

#include <typeinfo>

#include "headers/IdGlobal.h"
#include "platform/IdFileSize.h"
#include "platform/IdTempFile.h"

// --- TIdMessagePart -----------------------------------------------------------

void TIdMessagePart::CheckSameClass(const TIdMessagePart& source) const {
  // typeid of references compares dynamic types, so even a subclass of this class is refused.
  if (typeid(source) != typeid(*this)) {
    throw EAssignError(Format(RSIdText::AssignError, source.ClassName(), ClassName()));
  }
}

void TIdMessagePart::AssignPart(const TIdMessagePart& source) {
  // Copying an empty value removes this part's header, so the result mirrors source.
  SetContentTransfer(source.ContentTransfer());
  SetContentType(source.ContentType());
  ExtraHeaders.Assign(source.ExtraHeaders);
}

void TIdMessagePart::Assign(const TIdMessagePart& source) {
  CheckSameClass(source);
  AssignPart(source);
}

// --- TIdText -------------------------------------------------------------------

void TIdText::Assign(const TIdMessagePart& source) {
  CheckSameClass(source);
  AssignPart(source);
  TextLines.Assign(static_cast<const TIdText&>(source).TextLines);
  SavedFilePath = static_cast<const TIdText&>(source).SavedFilePath;
  BodyOutsideParts = static_cast<const TIdText&>(source).BodyOutsideParts;
}

// --- TIdAttachment -------------------------------------------------------------

TIdAttachment::TIdAttachment(std::string_view path) : SavedFilePath(path) {
  const std::size_t slash = path.find_last_of("/\\");
  // For "dir\sub/a.txt" the last separator of either kind gives "a.txt"; a path with neither is
  // kept whole.
  SuggestedName = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
  SuggestedNameUtf8 = SuggestedName;
}

void TIdAttachment::Assign(const TIdMessagePart& source) {
  CheckSameClass(source);
  AssignPart(source);
  const auto& attachment = static_cast<const TIdAttachment&>(source);
  SetContentDisposition(attachment.ContentDisposition());
  SuggestedName = attachment.SuggestedName;
  SuggestedNameUtf8 = attachment.SuggestedNameUtf8;
}

std::int64_t TIdAttachment::ContentSize() const {
  if (!InFile()) return static_cast<std::int64_t>(Content.size());
  return FileSize(SavedFilePath);
}

const std::string& TIdAttachment::StoreInFile() {
  if (InFile()) return SavedFilePath;
  const std::string path = NewTempFileName();
  // Any failure removes the new file and rethrows before Content or SavedFilePath change, so
  // InFile stays false.
  try {
    TFileStream file(path, TFileStream::Mode::Create);
    file.WriteText(Content);
    file.Flush();
  } catch (...) {
    RemoveTempFile(path);
    throw;
  }
  SavedFilePath = path;
  // Swapping with an empty string also releases the buffer, which clear would keep.
  std::string().swap(Content);
  return SavedFilePath;
}

// --- TIdMessageParts -----------------------------------------------------------

void TIdMessageParts::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(RSIdText::ListIndexError, index));
}

TIdMessagePart& TIdMessageParts::Items(int index) {
  CheckIndex(index);
  return *parts_[static_cast<std::size_t>(index)];
}

const TIdMessagePart& TIdMessageParts::Items(int index) const {
  CheckIndex(index);
  return *parts_[static_cast<std::size_t>(index)];
}

void TIdMessageParts::Delete(int index) {
  CheckIndex(index);
  // Later parts move down one index; no part's ParentPart is adjusted.
  parts_.erase(parts_.begin() + index);
}

int TIdMessageParts::TextPartCount() const {
  int count = 0;
  // dynamic_cast also counts subclasses, unlike Assign's exact-class check; each match adds one.
  for (const auto& part : parts_) count += dynamic_cast<const TIdText*>(part.get()) != nullptr;
  return count;
}

int TIdMessageParts::AttachmentCount() const {
  int count = 0;
  for (const auto& part : parts_) count += dynamic_cast<const TIdAttachment*>(part.get()) != nullptr;
  return count;
}

void TIdMessageParts::SetAttachmentEncoding(std::string_view name) {
  const TIdMessageEncoderInfo* info = FindMessageEncoder(name);
  // The lookup comes first, so an unknown name throws before either field changes.
  if (info == nullptr) {
    throw EIdException(std::string(RSIdText::MessageEncoderNotFound) + ": " + std::string(name));
  }
  encoderInfo_ = info;
  // The name is kept as passed, so "mime" stays "mime" while the pointer names "MIME".
  attachmentEncoding_ = std::string(name);
}
