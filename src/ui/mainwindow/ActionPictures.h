#pragma once

#include <QIcon>

// The pictures of the main window's commands, 20 x 20: the style's standard icon where one
// says the same thing, a simple drawing of our own for the rest.
enum class TActionPicture {
    Exit,
    Open,
    Save,
    Options,
    SaveAs,
    About,
    Video,
    AddFile,
    DeleteFile,
    EditFile,
    New,
    Play,
    Stop,
    AddN,
    SelectAll,
};

QIcon ActionPicture(TActionPicture picture);

// The program's own icon: the window, the tray and the desktop's menu show it.
QIcon ProgramIcon();
