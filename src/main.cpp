/*
 * Runs the Qt event loop around one main form, given the command-line arguments after the program
 * name.
 */
#include "app/Main.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  TMainForm window(app.arguments().mid(1));
  window.show();
  return app.exec();
}
