#pragma once
// Qt's own texts (the standard dialogs such as the colour picker, the context menus of text
// fields, the buttons of message boxes) in German, like every other text of the program.

class QTranslator;

namespace mosaro::app {

// Installs Qt's German translation into the running application and returns it (owned by
// the application); null when the system has none, and Qt's texts then stay English. With
// it, shortcut columns name keys as KeyLabel does ("Super+Eingabe", not "Meta+Return"); the
// returned translator takes that along when it is deleted.
QTranslator* installQtGermanTexts();

}  // namespace mosaro::app
