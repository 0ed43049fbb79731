// The program start: the application object, the text search mode, the
// window, and the event loop until the window is closed.
//
//   mailreader [--normal]
//
// The window starts minimized, as it was designed; --normal shows it at its
// normal size instead (for demonstrations, where a minimized window on a bare
// X session looks like nothing happened).
#include <QApplication>
#include <QTranslator>

#include "app/ErrorBox.h"
#include "app/QtTranslations.h"
#include "app/Unit1.h"
#include "app/UserDialogs.h"
#include "app/common/EndingSignals.h"
#include "platform/IdCodePage.h"

int main(int argc, char* argv[]) {
  // Ended by a signal, the window leaves none of its temporary files.
  InstallEndingSignalHandlers();
  QApplication application(argc, argv);
  QTranslator qtTexts;
  InstallQtTranslations(application, qtTexts);
  ChooseTextSearchModeFromLocale();
  TQtDialogs dialogs;
  TForm1 form(dialogs, ApplicationTitle(QCoreApplication::applicationFilePath()));
  if (QCoreApplication::arguments().contains(QStringLiteral("--normal"))) form.setWindowState(Qt::WindowNoState);
  form.show();
  return application.exec();
}
