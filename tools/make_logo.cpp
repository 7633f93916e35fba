// Draws the product artwork once: the logo, resources/logo.png (510 × 169, transparent
// background), and the square app icon, its badge alone, as PNGs at the desktop's usual sizes
// and as SVG. The files are committed; rerun this only to change the artwork:
//   build/tools/brightpass_make_logo resources/logo.png
//   build/tools/brightpass_make_logo --icons resources/icons
// Threads: single-threaded command-line tool.
#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int WIDTH = 510;
constexpr int HEIGHT = 169;

// A rounded badge with a USB plug whose tip lights up: the device that brings a Chromebook in.
// Logo coordinates; the icon is the badge alone.
constexpr QRectF BADGE(8, 12, 145, 145);
constexpr qreal BADGE_RADIUS = 32;
constexpr QRectF PLUG_BODY(55, 70, 51, 62);
constexpr qreal PLUG_RADIUS = 8;
constexpr QRectF PLUG_TIP(63, 48, 35, 24);
constexpr QRectF CONTACTS[] = {QRectF(69, 54, 8, 8), QRectF(84, 54, 8, 8)};
constexpr QPointF SPARK_CENTRE(80.5, 32);
constexpr qreal SPARK_WIDTH = 14;
constexpr qreal SPARK_HEIGHT = 16;
constexpr QRgb BADGE_COLOUR = 0x5E7CE2;
constexpr QRgb PLUG_COLOUR = 0xF4F6FB;
constexpr QRgb CONTACT_COLOUR = 0x3E5CC4;
constexpr QRgb SPARK_COLOUR = 0xFFD15C;

// The spark's four tips, clockwise from the top; each curve bends towards the centre.
QPointF spark_tip(int i) {
  const QPointF offsets[] = {{0, -SPARK_HEIGHT}, {SPARK_WIDTH, 0}, {0, SPARK_HEIGHT}, {-SPARK_WIDTH, 0}};
  return SPARK_CENTRE + offsets[i % 4];
}

void draw_badge(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(BADGE_COLOUR));
  painter.drawRoundedRect(BADGE, BADGE_RADIUS, BADGE_RADIUS);

  painter.setBrush(QColor(PLUG_COLOUR));
  painter.drawRoundedRect(PLUG_BODY, PLUG_RADIUS, PLUG_RADIUS);
  painter.drawRect(PLUG_TIP);
  painter.setBrush(QColor(CONTACT_COLOUR));
  for (const QRectF& contact : CONTACTS) painter.drawRect(contact);

  QPainterPath spark;
  spark.moveTo(spark_tip(0));
  for (int i = 1; i <= 4; ++i) spark.quadTo(SPARK_CENTRE, spark_tip(i));
  painter.setBrush(QColor(SPARK_COLOUR));
  painter.drawPath(spark);
}

// The same badge as SVG, in a square view box around it.
QString badge_svg() {
  const auto colour = [](QRgb rgb) { return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')); };
  const auto rect = [&](const QRectF& r, qreal radius, QRgb fill) {
    return QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
        .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(radius).arg(colour(fill));
  };
  QString path = QStringLiteral("M%1,%2").arg(spark_tip(0).x()).arg(spark_tip(0).y());
  for (int i = 1; i <= 4; ++i) {
    path += QStringLiteral(" Q%1,%2 %3,%4").arg(SPARK_CENTRE.x()).arg(SPARK_CENTRE.y()).arg(spark_tip(i).x()).arg(spark_tip(i).y());
  }
  QString svg = QStringLiteral(
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"%1 %2 %3 %3\">\n")
                    .arg(BADGE.x()).arg(BADGE.y()).arg(BADGE.width());
  svg += rect(BADGE, BADGE_RADIUS, BADGE_COLOUR);
  svg += rect(PLUG_BODY, PLUG_RADIUS, PLUG_COLOUR);
  svg += rect(PLUG_TIP, 0, PLUG_COLOUR);
  for (const QRectF& contact : CONTACTS) svg += rect(contact, 0, CONTACT_COLOUR);
  svg += QStringLiteral("  <path d=\"%1 Z\" fill=\"%2\"/>\n</svg>\n").arg(path, colour(SPARK_COLOUR));
  return svg;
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

QImage logo() {
  QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw_badge(painter);
    draw_words(painter);
  }
  return image;
}

// The badge filling a square of `size` pixels.
QImage icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / BADGE.width(), size / BADGE.height());
    painter.translate(-BADGE.topLeft());
    draw_badge(painter);
  }
  return image;
}

bool save(const QImage& image, const QString& file) {
  if (image.convertToFormat(QImage::Format_ARGB32).save(file, "PNG", 0)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  return false;
}

bool write_icons(const QString& directory) {
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    if (!save(icon(size), QStringLiteral("%1/brightpass-%2.png").arg(directory).arg(size))) return false;
  }
  QFile svg(directory + QStringLiteral("/brightpass.svg"));
  if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(badge_svg().toUtf8()) < 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool icons = argc == 3 && std::strcmp(argv[1], "--icons") == 0;
  if (argc != 2 && !icons) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n       %s --icons DIRECTORY\n", argv[0], argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QString output = QString::fromLocal8Bit(argv[argc - 1]);
  return (icons ? write_icons(output) : save(logo(), output)) ? 0 : 1;
}
