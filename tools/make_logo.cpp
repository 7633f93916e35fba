// Draws the product logo once and writes it as resources/logo.png (510 × 169, transparent
// background). The PNG is committed; rerun this only to change the artwork:
//   build/tools/brightpass_make_logo resources/logo.png
// Threads: single-threaded command-line tool.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

constexpr int WIDTH = 510;
constexpr int HEIGHT = 169;

// A rounded badge with a USB plug whose tip lights up: the device that brings a Chromebook in.
void draw_badge(QPainter& painter) {
  const QRectF badge(8, 12, 145, 145);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x5E, 0x7C, 0xE2));
  painter.drawRoundedRect(badge, 32, 32);

  // Plug body and its two contacts.
  painter.setBrush(QColor(0xF4, 0xF6, 0xFB));
  painter.drawRoundedRect(QRectF(55, 70, 51, 62), 8, 8);
  painter.drawRect(QRectF(63, 48, 35, 24));
  painter.setBrush(QColor(0x3E, 0x5C, 0xC4));
  painter.drawRect(QRectF(69, 54, 8, 8));
  painter.drawRect(QRectF(84, 54, 8, 8));

  // The spark above the plug.
  QPainterPath spark;
  const QPointF c(80.5, 32);
  spark.moveTo(c + QPointF(0, -16));
  spark.quadTo(c, c + QPointF(14, 0));
  spark.quadTo(c, c + QPointF(0, 16));
  spark.quadTo(c, c + QPointF(-14, 0));
  spark.quadTo(c, c + QPointF(0, -16));
  painter.setBrush(QColor(0xFF, 0xD1, 0x5C));
  painter.drawPath(spark);
}

// Largest pixel size at which `text` fits in `width`.
QFont fitted_font(const QString& text, qreal width, QFont::Weight weight, int start) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setWeight(weight);
  for (int size = start; size > 8; --size) {
    font.setPixelSize(size);
    if (QFontMetricsF(font).horizontalAdvance(text) <= width) break;
  }
  return font;
}

void draw_words(QPainter& painter) {
  const qreal left = 172;
  const qreal width = WIDTH - left - 6;

  const QString name = QStringLiteral("Brightpass");
  painter.setFont(fitted_font(name, width, QFont::Bold, 72));
  painter.setPen(QColor(0xF0, 0xF2, 0xF7));
  painter.drawText(QPointF(left, 98), name);

  QFont small = fitted_font(QStringLiteral("CONFIGURATION"), width, QFont::DemiBold, 22);
  small.setLetterSpacing(QFont::AbsoluteSpacing, 4);
  painter.setFont(small);
  painter.setPen(QColor(0x85, 0x9E, 0xBC));
  painter.drawText(QPointF(left + 3, 138), QStringLiteral("CONFIGURATION"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);

  QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw_badge(painter);
    draw_words(painter);
  }
  if (!image.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[1]), "PNG", 0)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
