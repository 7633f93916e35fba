#include "app/theme.hpp"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

#include "platform/qt/ui_font.hpp"

namespace brightpass {

void apply_theme(QApplication& app) {
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

  const QColor background(0x20, 0x22, 0x25);
  const QColor text = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
  const QColor primary(0x5E, 0x7C, 0xE2);
  const QColor danger(0xC3, 0x42, 0x3F);
  const QColor field = background.lighter(130);
  const QColor disabled_text = text.darker(170);

  QPalette palette;
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, field);
  palette.setColor(QPalette::AlternateBase, background.lighter(115));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::PlaceholderText, text.darker(150));
  // Choice lists and check boxes take the button colour: a neutral shade. Push buttons get the
  // primary colour from the page.
  palette.setColor(QPalette::Button, QColor(0x36, 0x39, 0x3F));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, danger);
  palette.setColor(QPalette::Highlight, primary);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, background);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::Link, QColor(0x00, 0x66, 0xCC));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled_text);
  palette.setColor(QPalette::Disabled, QPalette::Text, disabled_text);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled_text);
  app.setPalette(palette);

  QFont font = app.font();
  if (const QStringList families = ui_font_families(); !families.isEmpty()) font.setFamilies(families);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(DEFAULT_TEXT_PIXELS);
  app.setFont(font);
}

}  // namespace brightpass
