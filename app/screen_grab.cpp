// korvel-screen-grab OUT.png X Y WIDTH HEIGHT: saves a part of the X screen once
// something has been drawn there. Used by scripts/screenshot under Xvfb.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>

namespace {

// Xvfb's empty screen is one flat colour; a window on it is not.
bool ShowsSomething(const QImage& image) {
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) {
      if (image.pixel(x, y) != first) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 6) {
    std::fprintf(stderr, "usage: korvel-screen-grab OUT.png X Y WIDTH HEIGHT\n");
    return 2;
  }
  const int x = QString(argv[2]).toInt();
  const int y = QString(argv[3]).toInt();
  const int width = QString(argv[4]).toInt();
  const int height = QString(argv[5]).toInt();
  QScreen* screen = QGuiApplication::primaryScreen();
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (ShowsSomething(screen->grabWindow(0, x, y, width, height).toImage())) {
      // Let the window finish its deferred start and repaint.
      QThread::msleep(1500);
      const QPixmap shot = screen->grabWindow(0, x, y, width, height);
      return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    }
    QThread::msleep(100);
  }
  std::fprintf(stderr, "korvel-screen-grab: nothing appeared on the screen\n");
  return 1;
}
