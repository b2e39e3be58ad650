#pragma once

class QApplication;

// Hints across the whole program as the operator's earlier tools showed them: on a pale blue
// background, at once when the pointer rests on a control, and gone after five seconds.
void InstallAppHints(QApplication &app);

// The hints' look and timing, for checks.
namespace AppHints {
constexpr int ShowMSecs = 5000;
constexpr int BackgroundRed = 240;
constexpr int BackgroundGreen = 251;
constexpr int BackgroundBlue = 255;
} // namespace AppHints
