#pragma once

class QApplication;

// The video window stays on top of everything, and on a box with one screen it often covers
// that screen. A modal window opened under it would leave the program looking frozen, so every
// modal window of the program (its own dialogs, the file and colour dialogs, message boxes)
// stays on top too while it is open; opened last, it comes above the video window.
void KeepModalWindowsOnTop(QApplication &app);
