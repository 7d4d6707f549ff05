// The user's persisted choices as every page and dialog sees them.
#pragma once

#include <cstdint>

#include "ui/colorref.h"

namespace kvx {

// Cleared to zero by value-initialisation; LoadSettings gives every field
// its stored value or its default.
struct AppSettings {
  int32_t startMinimized = 0;
  int32_t temperatureUnits = 0;  // 1 = Celsius, any other value Fahrenheit
  int32_t temperatureShowBoth = 0;
  int32_t temperatureTrayIcon = 0;
  ColorRef temperatureColor = 0;
  ColorRef criticalTemperatureColor = 0;
  int32_t criticalTemperature = 0;  // in the unit of temperatureUnits
  ColorRef readColor = 0;
  ColorRef writeColor = 0;
  int32_t allDisks = 0;
  int32_t eraseVerify = 0;  // non-zero: an erase reads its blocks back
  int32_t fileSize = 0;     // index: the file holds 2^(fileSize + 15) bytes
  int32_t writeDelay = 0;   // seconds, 0 to 1000
  double testTime = 0;      // seconds per transfer-rate sample
  int32_t blockSize = 0;    // sectors, a power of two from 1 to 16384
  int32_t language = 0;     // the interface's: 0 by the locale, 1 Chinese, 2 English
  bool powerSchemeSwitched = false;  // run-time state of the run guard, never saved
};

}  // namespace kvx
