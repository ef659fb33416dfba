// The yardstick of the peak-memory benchmark (peak_memory_bench.sh): a bare
// Qt Widgets window showing one Chinese label in the main window's font face
// and size (the same font file). Half a second after the window has been
// shown it prints "steps done" on standard output, as the program does after
// its steps (LT_BENCH_STEPS), and goes on running until it is ended.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QString::fromUtf8(u8"岚栖数字彩计划软件"));
  QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
  font.setPixelSize(12);
  label.setFont(font);
  label.resize(240, 40);
  label.show();
  QTimer::singleShot(500, &label, [] {
    std::printf("steps done\n");
    std::fflush(stdout);
  });
  return app.exec();
}
