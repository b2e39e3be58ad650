#pragma once

class QTranslator;

// Qt's own texts in Russian: the colour dialog, the file dialogs and folder browser, the edit
// boxes' context menus, the standard buttons. Every text of the program is Russian whatever
// the system locale says (a signage box often runs with LANG=C), so the catalogue is picked by
// name, never by locale. Returns the translator, installed and owned by the application, or
// nullptr when Qt's Russian catalogue is not installed; Qt's texts then stay English.
QTranslator *InstallQtTranslations();
