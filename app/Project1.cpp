// The program start: the application object, the text search mode, the
// window, and the event loop until the window is closed.
#include <QApplication>

#include "app/ErrorBox.h"
#include "app/Unit1.h"
#include "app/UserDialogs.h"
#include "platform/IdCodePage.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  ChooseTextSearchModeFromLocale();
  TQtDialogs dialogs;
  TForm1 form(dialogs, ApplicationTitle(QCoreApplication::applicationFilePath()));
  form.show();
  return application.exec();
}
