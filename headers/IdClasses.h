#pragma once
// Shared building blocks: an ordered list of text lines (`TStrings`) and byte
// streams (`TStream` with memory, string and file streams). Texts are 8-bit
// byte strings (std::string); no code-page conversion happens here.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A date-time: days since 30 December 1899, the fraction is the time of day.
using TDateTime = double;

// An ordered list of text lines.
class TStrings {
public:
  TStrings() = default;
  virtual ~TStrings() = default;
  TStrings(const TStrings&) = default;
  TStrings& operator=(const TStrings&) = default;

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  // Line at a 0-based index; raises EListError "List index out of bounds (%d)" outside.
  const std::string& operator[](int index) const;
  std::string& operator[](int index);
  void Put(int index, std::string line);
  int Add(std::string line);
  void Insert(int index, std::string line);
  void Delete(int index);
  void Clear() { lines_.clear(); }
  // Copies every line of another list.
  void Assign(const TStrings& other) { lines_ = other.lines_; }
  // All lines, each followed by CR LF.
  std::string Text() const;
  // Replaces the lines by the lines of a text; a line ends at CR LF, a lone CR
  // or a lone LF; a final line end adds no empty line; the text ends at its first zero byte.
  void SetText(std::string_view text);
  // The same for a text of any bytes: a zero byte is a character like any other.
  void SetLines(std::string_view text);
  const std::vector<std::string>& Lines() const { return lines_; }

  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }

private:
  void CheckIndex(int index, int limit) const;
  std::vector<std::string> lines_;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A byte stream with read, write, seek and size.
class TStream {
public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns how many were read.
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  // Writes count bytes; returns how many were written.
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Moves the position; returns the new position, or -1 when the stream cannot seek.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  // The class name, as error messages show it.
  virtual const char* ClassName() const = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
  std::int64_t Size();
  void WriteText(std::string_view text) { if (!text.empty()) Write(text.data(), static_cast<std::int64_t>(text.size())); }
};

// A stream over one growable block of memory.
class TMemoryStream : public TStream {
public:
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  const char* ClassName() const override { return "TMemoryStream"; }

  void SetSize(std::int64_t size);
  void Clear() { data_.clear(); position_ = 0; }
  char* Memory() { return data_.data(); }
  const char* Memory() const { return data_.data(); }
  std::int64_t DataSize() const { return static_cast<std::int64_t>(data_.size()); }

protected:
  std::string data_;
  std::int64_t position_ = 0;
};

// A memory stream whose bytes can be taken as one text.
class TStringStream : public TMemoryStream {
public:
  TStringStream() = default;
  explicit TStringStream(std::string text) { data_ = std::move(text); }
  const char* ClassName() const override { return "TStringStream"; }
  const std::string& DataString() const { return data_; }
};

// A file stream with buffered writes (flushed before any read or seek and on
// destruction). Opening fails with EFCreateError "Cannot create file "%s". %s".
class TFileStream : public TStream {
public:
  enum class Mode { Create, OpenRead, OpenReadWrite };
  TFileStream(const std::string& path, Mode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  const char* ClassName() const override { return "TFileStream"; }
  // Writes buffered bytes to the file.
  void Flush();
  const std::string& FileName() const { return path_; }

private:
  void WriteAll(const char* data, std::size_t size);
  static constexpr std::size_t kWriteBufferSize = 256 * 1024;
  std::string path_;
  int fd_ = -1;
  std::string pending_;  // bytes written but not yet handed to the file
};
