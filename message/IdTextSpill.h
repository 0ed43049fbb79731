#pragma once
// Where reception puts the decoded bytes of a part (and a long plain body):
// in memory while they are few, in a temporary file once they grow past a
// bound, so a part of any size costs bounded memory.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "headers/IdBudget.h"
#include "headers/IdClasses.h"

// No bound on line ends (for bytes that are not text).
inline constexpr std::int64_t kNoLineLimit = INT64_MAX;

// A write-only stream that keeps its bytes in memory up to memoryBytes bytes
// and memoryLines line ends (CR and LF bytes); past either, the bytes so far
// and all later ones go to a new file from NewTempFileName
// (platform/IdTempFile.h), which raises the file-creation error when it
// cannot be made. The bounds default to one text's (headers/IdBudget.h).
class TIdTextSpill : public TStream {
public:
  explicit TIdTextSpill(std::int64_t memoryBytes = kTextMemoryBytes, std::int64_t memoryLines = kTextMemoryLines)
      : memoryBytes_(memoryBytes), memoryLines_(memoryLines) {}

  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  const char* ClassName() const override { return "TIdTextSpill"; }

  // Whether the bytes went to a file.
  bool InFile() const { return file_ != nullptr; }
  // The bytes while they are in memory, and their line ends.
  const std::string& Text() const { return memory_; }
  std::int64_t LineEnds() const { return lineEnds_; }
  // Takes the bytes held in memory out of the stream.
  std::string TakeText() { return std::move(memory_); }
  // Sends the bytes to a file now, whatever their size (nothing when they
  // are in one already).
  void MoveToFile();
  // Writes the file's buffered bytes and closes it; returns its path, empty
  // when the bytes are in memory. Raises the write error of the file.
  std::string CloseFile();

private:
  std::int64_t memoryBytes_, memoryLines_;
  std::string memory_;
  std::int64_t lineEnds_ = 0;
  std::int64_t size_ = 0;
  std::unique_ptr<TFileStream> file_;
};

// Reads a text file as lines, each ended by CR LF or a lone LF, as reception
// read them (FindLineEnd, headers/IdLineEnd.h: a lone CR is a byte of its
// line; a final line end adds no empty line), in blocks: visit gets runs of
// text in which every line end has become one LF, each run ending with a line end
// (the last one with one added when the file lacks it), except that a line
// longer than a block comes in several runs. Memory stays at one block
// whatever the file. Raises EIdException "Cannot read "%s": %s" when the
// file cannot be opened.
void ReadTextFileLines(const std::string& path, const std::function<void(std::string_view run)>& visit);
inline constexpr std::size_t kTextFileBlock = 65536;
