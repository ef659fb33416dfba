/*
 * Converts texts between GBK strings and QString by way of UTF-8, line breaks between the system's
 * \r\n and the widgets' \n, and 0x00BBGGRR values to and from QColor, and builds the windows' two
 * fonts.
 */
#include "app/ui/widgets/qt_text.h"

#include "base/gbk.h"

namespace lt::ui {

QString FromGbk(std::string_view gbk) {
  const std::string utf8 = Utf8FromGbk(gbk);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToGbk(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return GbkFromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString ToWidgetLines(const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return lines;
}

QString FromWidgetLines(const QString& text) {
  QString lines = text;
  // Paragraph and line separators become \n first, so the last step turns them into \r\n as well.
  lines.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
  lines.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
  lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return lines;
}

// Example: 0x00123456 gives red 0x56, green 0x34 and blue 0x12.
QColor ColourFromValue(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t ValueFromColour(const QColor& colour) {
  // toRgb first, so a colour held as HSV or CMYK yields its RGB parts; alpha is dropped and the
  // top byte stays zero.
  const QColor rgb = colour.toRgb();
  return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
         (static_cast<std::uint32_t>(rgb.blue()) << 16);
}

QFont WindowFont() {
  // Chinese characters a full 12-pixel square, Latin letters and digits half
  // of that, so texts fit the boxes the layout sizes for them.
  QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
  font.setPixelSize(12);
  return font;
}

QFont DigitFont() {
  QFont font(QStringLiteral("AR PL UKai CN"));
  font.setPixelSize(35);
  font.setBold(true);
  return font;
}

}  // namespace lt::ui
