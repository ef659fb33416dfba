/*
 * Shows the stored colour as a swatch inside the button, and lets a click pick a new colour
 * through the window services' colour dialog.
 */
#include "app/ui/widgets/colour_picker.h"

#include <QPainter>

#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/window_services.h"

namespace lt::ui {

ColourPicker::ColourPicker(WindowServices* services, std::uint32_t colour, QWidget* parent)
    : QPushButton(parent), services_(services), colour_(colour) {
  setCursor(Qt::PointingHandCursor);
  connect(this, &QPushButton::clicked, this, &ColourPicker::Choose);
}

void ColourPicker::SetColour(std::uint32_t colour) {
  colour_ = colour;
  update();
}

void ColourPicker::Choose() {
  const auto chosen = services_->ChooseColour(window(), colour_);
  // A cancelled dialog leaves the colour as it was and raises no colourChanged.
  if (!chosen) return;
  SetColour(*chosen);
  emit colourChanged();
}

void ColourPicker::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  // The swatch sits 4 pixels inside each edge, so the button's own frame stays visible around it.
  const QRect swatch = rect().adjusted(4, 4, -4, -4);
  painter.fillRect(swatch, ColourFromValue(colour_));
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

}  // namespace lt::ui
