#pragma once
// Places and sizes of the window and its controls, in pixels (left, top,
// width, height), for the window at its designed size, which is also its
// smallest. When the window grows, ListView1 widens (its right edge keeps its
// distance from the window's right edge), the controls beside it on the right
// (Button1, Button3, the settings button) move along so it never reaches
// them, and the status line keeps to the bottom edge across the whole width;
// everything else stays where it is.
#include <QRect>
#include <algorithm>

// The client area of the window.
inline const QRect kFormPlace{372, 195, 971, 529};

inline const QRect kLabel1Place{56, 24, 32, 13};
inline const QRect kLabel2Place{872, 400, 32, 13};
inline const QRect kListView1Place{144, 24, 419, 113};
inline const QRect kListView2Place{144, 264, 250, 150};
inline const QRect kRichEdit1Place{144, 144, 249, 105};
inline const QRect kButton1Place{592, 40, 75, 25};
inline const QRect kButton2Place{816, 200, 75, 25};
inline const QRect kButton3Place{688, 40, 75, 25};
inline const QRect kButton4Place{736, 200, 75, 25};
inline const QRect kButton5Place{808, 296, 75, 25};
inline const QRect kGrid1Place{424, 268, 320, 120};
inline const QRect kButton6Place{24, 176, 75, 25};
inline const QRect kEdit1Place{128, 432, 121, 21};
inline const QRect kEdit2Place{128, 456, 121, 21};
inline const QRect kEdit3Place{128, 480, 121, 21};
inline const QRect kSettingsButtonPlace{912, 8, 51, 21};
inline const QRect kStatusLabelPlace{8, 508, 955, 17};

inline constexpr int kGridColumns = 5;
inline constexpr int kGridRows = 5;

// ListView1's width for a window of the given client width.
inline int ListView1Width(int formWidth) {
  const int rightMargin = kFormPlace.width() - (kListView1Place.x() + kListView1Place.width());
  return std::max(0, formWidth - kListView1Place.x() - rightMargin);
}

// A control that keeps its distance from the window's right edge.
inline QRect RightAnchoredPlace(const QRect& place, int formWidth) {
  return place.translated(std::max(0, formWidth - kFormPlace.width()), 0);
}

// The status line of a window of the given client size.
inline QRect StatusLabelPlace(int formWidth, int formHeight) {
  const int rightMargin = kFormPlace.width() - (kStatusLabelPlace.x() + kStatusLabelPlace.width());
  const int bottomMargin = kFormPlace.height() - (kStatusLabelPlace.y() + kStatusLabelPlace.height());
  return QRect(kStatusLabelPlace.x(), std::max(0, formHeight - bottomMargin - kStatusLabelPlace.height()),
               std::max(0, formWidth - kStatusLabelPlace.x() - rightMargin), kStatusLabelPlace.height());
}

// The window's outer rectangle (frame included) moved the least so that it
// lies on the available area of its screen: unchanged where it fits; a
// window larger than the area keeps its size and goes to the area's top
// left corner, so its title bar and first controls are reachable.
inline QRect PlaceOnScreen(const QRect& frame, const QRect& available) {
  const int left = std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
  const int top = std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
  return QRect(QPoint(left, top), frame.size());
}

// Room taken by a window manager's frame around the client area, assumed
// until the real frame is known (a title bar and thin borders).
inline constexpr int kAssumedFrameSide = 4;
inline constexpr int kAssumedFrameTop = 30;
