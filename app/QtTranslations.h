#pragma once
// Qt's own texts (the buttons and labels of the standard dialogs: Save As,
// OK, Cancel) in the window's language, Traditional Chinese.
class QCoreApplication;
class QTranslator;

// Loads Qt's Traditional Chinese translations into translator and installs it
// in application. Returns false (and changes nothing) when they are not
// installed on this system; the dialogs then stay in English.
bool InstallQtTranslations(QCoreApplication& application, QTranslator& translator);
