#include "app/TextPager.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <exception>

#include "app/OutsideText.h"

TTextPager::TTextPager(QPlainTextEdit* box) : QObject(box), box_(box) {
  connect(box_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TTextPager::OnScrolled);
}

void TTextPager::Show(TNextPiece next) {
  next_ = std::move(next);
  shownAnything_ = lineGoesOn_ = false;
  box_->clear();
  try {
    AppendPage();
  } catch (...) {
    Stop();
    throw;
  }
}

void TTextPager::Stop() { next_ = nullptr; }

void TTextPager::Release() {
  if (HasMore()) AppendLine(QStringLiteral("（其餘內容未載入：請再按「查閱內容」）"));
  Stop();
}

void TTextPager::AppendLine(const QString& line) { InsertAtEnd(QLatin1Char('\n') + line); }

// Inserts text after what the box shows; the view stays where the person has it.
void TTextPager::InsertAtEnd(const QString& text) {
  QTextCursor end(box_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
}

// Reads up to a page and appends it at the end of the box.
void TTextPager::AppendPage() {
  QString page;
  std::size_t bytes = 0;
  TTextLinePiece piece;
  while (bytes < kTextPageBytes) {
    if (!next_(piece)) {
      Stop();
      break;
    }
    if (shownAnything_ && !lineGoesOn_) page += QLatin1Char('\n');
    page += OutsideLine(piece.Text);
    shownAnything_ = true;
    lineGoesOn_ = piece.LineGoesOn;
    bytes += piece.Text.size() + 1;
  }
  InsertAtEnd(page);
}

// Scrolling has no caller to report to: a file that cannot be read any more
// ends the text with a line that says so.
void TTextPager::AppendPageOrSayWhy() {
  try {
    AppendPage();
  } catch (const std::exception& error) {
    Stop();
    AppendLine(QStringLiteral("（其餘內容無法讀取：%1）").arg(QString::fromUtf8(error.what())));
  }
}

void TTextPager::OnScrolled(int value) {
  if (HasMore() && value == box_->verticalScrollBar()->maximum()) AppendPageOrSayWhy();
}
