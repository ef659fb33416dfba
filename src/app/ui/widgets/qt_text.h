// The boundary between the system's GBK texts and Qt's QString, and between
// Windows colour values 0x00BBGGRR and QColor. Every text that goes into or
// comes out of a widget passes through here.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace lt::ui {

QString FromGbk(std::string_view gbk);
std::string ToGbk(const QString& text);

// A system text written in the sources as a UTF-8 literal.
inline QString Utf8Text(std::u8string_view text) {
  return QString::fromUtf8(reinterpret_cast<const char*>(text.data()),
                           static_cast<qsizetype>(text.size()));
}

// Multi-line boxes hold lines broken by "\r\n" in the system's texts; the
// widgets use "\n".
QString ToWidgetLines(const QString& text);
QString FromWidgetLines(const QString& text);

// 0x00BBGGRR; the top byte is ignored.
QColor ColourFromValue(std::uint32_t bgr);
std::uint32_t ValueFromColour(const QColor& colour);

// The face used for every text of the windows except the draw digits.
QFont WindowFont();
// The bold Kai face of the five draw digits, character height 35 pixels.
QFont DigitFont();

}  // namespace lt::ui
