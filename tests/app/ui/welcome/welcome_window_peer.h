// What the tests read of a welcome window beyond what it shows: the version
// a notice would be compared with, read now from its source.
#pragma once

#include <string>

#include "app/ui/welcome/welcome_window.h"

namespace lt::ui {

class WelcomeWindowTestPeer {
 public:
  static std::string CurrentVersion(const WelcomeWindow& window) { return window.logic_.CurrentVersion(); }
};

}  // namespace lt::ui
