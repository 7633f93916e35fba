// The start-up benchmark's yardstick: a plain Qt window with the same kinds of controls as the
// app's page (the logo, labels, 9 text inputs, 5 choice lists, 3 check boxes, 2 buttons), in
// Fusion with a dark palette and a 16-pixel font, built the simplest way Qt offers: no style
// sheets, no custom widgets, no settings, crash reporter or worker threads.
// Threads: GUI thread only.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStyleFactory>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QColor background(0x20, 0x22, 0x25);
  const QColor text = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
  QPalette palette;
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, background.lighter(130));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(0x36, 0x39, 0x3F));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Highlight, QColor(0x5E, 0x7C, 0xE2));
  application.setPalette(palette);
  QFont font = application.font();
  font.setPixelSize(16);
  application.setFont(font);

  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare window"));
  auto* grid = new QGridLayout(&window);
  auto* logo = new QLabel;
  logo->setPixmap(QPixmap(QStringLiteral(":/brightpass/logo.png")));
  grid->addWidget(logo, 0, 0, 1, 2);
  int row = 1;
  const auto label = [&](const char* content) {
    auto* shown = new QLabel(QString::fromUtf8(content));
    shown->setWordWrap(true);
    grid->addWidget(shown, row++, 0, 1, 2);
  };
  label("App Version 1.4.5");
  label("This App allows you to update the configuration on the Brightpass USB device.");
  label("Before proceeding, ensure the Brightpass is not yet connected to this Device.");
  for (int i = 0; i < 9; ++i) {
    label("Enter the value for this field.");
    auto* input = new QLineEdit;
    input->setPlaceholderText(QStringLiteral("Field %1").arg(i + 1));
    if (i % 3 == 1) input->setEchoMode(QLineEdit::Password);
    grid->addWidget(input, row++, 0, 1, 2);
  }
  for (int i = 0; i < 5; ++i) {
    auto* list = new QComboBox;
    list->addItems(
        {QStringLiteral("None"), QStringLiteral("WEP"), QStringLiteral("PSK (WPA Or RSN)"), QStringLiteral("EAP")});
    grid->addWidget(list, row, i % 2);
    if (i % 2 == 1) ++row;
  }
  ++row;
  for (int i = 0; i < 3; ++i) grid->addWidget(new QCheckBox(QStringLiteral("Check box %1").arg(i + 1)), row++, 0, 1, 2);
  grid->addWidget(new QPushButton(QStringLiteral("Save")), row, 0);
  grid->addWidget(new QPushButton(QStringLiteral("Clear")), row, 1);
  window.resize(1024, 768);
  window.show();
  return application.exec();
}
