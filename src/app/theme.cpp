#include "app/theme.hpp"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

#include "pages/main_page/qt/page_look.hpp"
#include "platform/qt/ui_font.hpp"

namespace brightpass {

void apply_theme(QApplication& app) {
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

  using namespace page_look;
  QPalette palette;
  palette.setColor(QPalette::Window, PAGE);
  palette.setColor(QPalette::WindowText, TEXT);
  palette.setColor(QPalette::Base, FIELD);
  palette.setColor(QPalette::AlternateBase, ALTERNATE_FIELD);
  palette.setColor(QPalette::Text, TEXT);
  palette.setColor(QPalette::PlaceholderText, PLACEHOLDER_TEXT);
  // Choice lists and check boxes take the button colour: a neutral shade. Push buttons get the
  // primary colour from the page.
  palette.setColor(QPalette::Button, NEUTRAL_CONTROL);
  palette.setColor(QPalette::ButtonText, TEXT);
  palette.setColor(QPalette::BrightText, DANGER);
  palette.setColor(QPalette::Highlight, PRIMARY);
  palette.setColor(QPalette::HighlightedText, ON_PRIMARY);
  palette.setColor(QPalette::ToolTipBase, PAGE);
  palette.setColor(QPalette::ToolTipText, TEXT);
  palette.setColor(QPalette::Link, LINK);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, DISABLED_TEXT);
  palette.setColor(QPalette::Disabled, QPalette::Text, DISABLED_TEXT);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, DISABLED_TEXT);
  app.setPalette(palette);

  QFont font = app.font();
  if (const QStringList families = ui_font_families(); !families.isEmpty()) font.setFamilies(families);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(DEFAULT_TEXT_PIXELS);
  app.setFont(font);
}

}  // namespace brightpass
