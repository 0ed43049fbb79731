#pragma once
// Fonts of the window. The named fonts are Windows fonts; where one is not
// installed, a font with Traditional Chinese glyphs takes its place so Big5
// texts never show as empty boxes.
#include <QFont>
#include <QString>

enum class TFontKind { Sans, Serif };

// The font family, or the Noto CJK TC font of the given kind when the family
// is not installed, with a character height of pixelHeight pixels.
QFont ChooseFont(const QString& family, int pixelHeight, TFontKind fallbackKind);
