#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>

#include "app/desktop.h"
#include "app/guidewindow.h"
#include "app/mainwindow.h"
#include "archive/archivestate.h"
#include "base/memory.h"
#include "base/settings.h"
#include "base/version.h"

namespace {

constexpr const char* usage =
    "Használat: dosber [ADATKÖNYVTÁR]\n"
    "  ADATKÖNYVTÁR  a ber92 … ber05 évkönyvtárakat tartalmazó könyvtár\n"
    "                (nélküle a program könyvtára feletti könyvtár)\n"
    "  --guide       az „Első lépések” útmutató (az ablakban: Súgó → Első lépések, F1)\n"
    "  -h, --help    ez a leírás\n"
    "  --version     a program változata\n"
    "Parancssorból ugyanez: dosber-cli --help\n";

bool isoption(const char* arg, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (std::strcmp(arg, n) == 0) return true;
  return false;
}

// Without any display Qt aborts; say why instead.
bool hasdisplay([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* s = std::getenv(v); s && *s) return true;
  for (int i = 1; i < argc; ++i)
    if (isoption(argv[i], {"-platform", "--platform"})) return true;
  return false;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  dosber::usehugepageheap();
  // Answered before the toolkit starts, so that they need no display.
  if (argc > 1 && isoption(argv[1], {"--version"})) {
    std::cout << dosber::versionline << "\n";
    return 0;
  }
  if (argc > 1 && isoption(argv[1], {"-h", "--help"})) {
    std::cout << usage << "Az útmutató: " << dosber::guidepath() << "\n";
    return 0;
  }
  if (!hasdisplay(argc, argv)) {
    std::cerr << "Nincs kijelző (sem a DISPLAY, sem a WAYLAND_DISPLAY nincs beállítva): az ablak nem nyitható meg.\n";
    return 1;
  }
  QApplication app(argc, argv);
  app.setApplicationName("dosber");
  app.setApplicationVersion(dosber::programversion);
  app.setDesktopFileName(dosber::desktopid);
  // The toolkit's own dialogs (files, printing, the buttons of message
  // boxes) speak Hungarian like the rest, where the translation is installed,
  // and show dates and numbers the Hungarian way.
  QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
  QTranslator toolkit;
  if (toolkit.load("qtbase_hu", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) app.installTranslator(&toolkit);
  // The guide alone, as the desktop menu's "Első lépések" opens it.
  if (argc > 1 && isoption(argv[1], {"--guide"})) {
    dosber::guidewindow guide(QString::fromStdString(dosber::guidepath()));
    guide.show();
    return app.exec();
  }
  // The shared lists and card tables exist before the window.
  dosber::archivestate state;
  dosber::systemdesktop desktop;
  QStringList arguments = app.arguments();
  arguments.removeFirst();
  dosber::TForm1 window(state, desktop, arguments);
  window.show();
  return app.exec();
}
