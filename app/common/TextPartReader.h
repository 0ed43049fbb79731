#pragma once
// The text of a message as display lines, read as a stream: a text part held
// in memory or in a file (a text too large to be held as lines) is read the
// same way, block by block, so a text of any size costs bounded memory. Both
// front ends show texts through it.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "app/common/DisplayText.h"

class TIdMessage;
class TIdText;
class TStrings;
struct TShownText;

// The longest piece of a display line handed over at once (bytes of UTF-8).
inline constexpr std::size_t kTextLinePieceBytes = 65536;

// A display line, or a piece of one: a line longer than kTextLinePieceBytes
// comes in several pieces, each cut between two characters, all but the last
// with LineGoesOn set. A reader that keeps whole lines joins them; a writer
// can write each piece as it comes, so not even one line is held whole.
struct TTextLinePiece {
  std::string Text;  // UTF-8, no line end
  bool LineGoesOn = false;
};

// Reads the display lines of a text part in UTF-8: its bytes converted from
// the charset its Content-Type declares (without one: each line as UTF-8
// when it is valid UTF-8, else in fallbackCharset; a line is judged by its
// first 256 KiB), line ends removed (in a file or in bytes: CR LF, lone CR,
// lone LF; lines in memory are lines already), a final line end adding no
// empty line. A text/html part is shown as text
// (HtmlToTextLines). The charset converter and the HTML reader keep their
// state from one block to the next, so nothing a block edge cuts (a
// character, a tag, a style element, a reference) is lost.
class TTextPartReader {
public:
  // Where the bytes of a text are: one of the three.
  struct TSource {
    const TStrings* Lines = nullptr;  // lines in memory
    std::string_view Bytes;           // bytes in memory, line ends and all
    std::string FilePath;             // a file
  };
  // The text of source, read by contentType (its charset; text/html).
  TTextPartReader(TSource source, std::string_view contentType,
                  std::string_view fallbackCharset = FallbackCharset());
  // A text part, in memory or in its file, by its effective Content-Type.
  TTextPartReader(const TIdMessage& message, const TIdText& part,
                  std::string_view fallbackCharset = FallbackCharset());
  // One text of the message view (ShownTexts, app/common/MessageDisplay.h),
  // by the content type it is read by.
  explicit TTextPartReader(const TShownText& text, std::string_view fallbackCharset = FallbackCharset());
  // The message view: every text ShownTexts shows, in order, the line
  // kPartSeparator between two texts that show lines.
  explicit TTextPartReader(const TIdMessage& message, std::string_view fallbackCharset = FallbackCharset());
  ~TTextPartReader();
  TTextPartReader(TTextPartReader&&) noexcept;
  TTextPartReader& operator=(TTextPartReader&&) noexcept;

  // The next line or line piece; false at the end of the text. Raises
  // EIdException "Cannot read "%s": %s" when the part's file cannot be read.
  bool Next(TTextLinePiece& piece);

private:
  class TState;
  class TSequence;
  std::unique_ptr<TState> state_;        // the one text read
  std::unique_ptr<TSequence> sequence_;  // or the texts of a message view, one after another
};
