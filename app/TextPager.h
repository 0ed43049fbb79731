#pragma once
// A text of any length in a read-only box, a page at a time: the first page
// at once, the next whenever the view reaches the bottom. The window never
// holds more of a text than a person has scrolled through, so a text of
// hundreds of megabytes opens as fast as a short one.
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>

#include "app/common/TextPartReader.h"

class QPlainTextEdit;

// About as much text as fills a few hundred screens.
inline constexpr std::size_t kTextPageBytes = 256 * 1024;

class TTextPager : public QObject {
public:
  // Hands over the next line or line piece; false at the end of the text.
  // It may raise: the error of a file that cannot be read.
  using TNextPiece = std::function<bool(TTextLinePiece&)>;

  explicit TTextPager(QPlainTextEdit* box);

  // Replaces what the box shows by the first page of the text next reads.
  // An error while reading the first page is raised to the caller.
  void Show(TNextPiece next);
  // What next reads from goes away: the box keeps what it shows, with a
  // last line that says the text went on when it did.
  void Release();
  bool HasMore() const { return static_cast<bool>(next_); }

private:
  void Stop();
  void AppendLine(const QString& line);
  void InsertAtEnd(const QString& text);
  void AppendPage();
  void AppendPageOrSayWhy();
  void OnScrolled(int value);

  QPlainTextEdit* box_;
  TNextPiece next_;
  bool shownAnything_ = false;  // a line shown: the next one starts with a line break
  bool lineGoesOn_ = false;     // the last piece shown was a line's front part
};
