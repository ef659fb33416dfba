// A small button filled with its current colour, a Windows colour value
// 0x00BBGGRR kept exactly as set (the top byte plays no part in the look, so
// a stored value goes back to the settings unchanged). A click opens
// the colour dialog; a colour chosen there becomes current and raises
// colourChanged. Setting the colour from code raises no event.
#pragma once

#include <QPushButton>

#include <cstdint>

namespace lt::ui {

class WindowServices;

class ColourPicker : public QPushButton {
  Q_OBJECT

 public:
  ColourPicker(WindowServices* services, std::uint32_t colour, QWidget* parent = nullptr);

  std::uint32_t Colour() const { return colour_; }
  void SetColour(std::uint32_t colour);

 signals:
  void colourChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Choose();

  WindowServices* services_;
  std::uint32_t colour_;
};

}  // namespace lt::ui
