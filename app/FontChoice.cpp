/*
 * Picks a window font by family, falling back to a Noto CJK TC face of the requested kind when the
 * family is not installed.
 */
#include "app/FontChoice.h"

#include <QFontDatabase>

QFont ChooseFont(const QString& family, int pixelHeight, TFontKind fallbackKind) {
  const QString fallback = fallbackKind == TFontKind::Serif ? QStringLiteral("Noto Serif CJK TC")
                                                            : QStringLiteral("Noto Sans CJK TC");
  QFont font(QFontDatabase::hasFamily(family) ? family : fallback);
  // A pixel size, not a point size, so the height does not follow the screen's DPI.
  font.setPixelSize(pixelHeight);
  return font;
}
