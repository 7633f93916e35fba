#include "pages/main_page/qt_page_effects.hpp"

#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#include "main/detached_thread.hpp"
#include "main/fault.hpp"

namespace brightpass {

namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

void QtPageEffects::show_error(std::string_view text) {
  QMessageBox::critical(nullptr, QStringLiteral("Error"), q(text));
}

void QtPageEffects::show_notice(std::string_view title, std::string_view text) {
  QMessageBox::information(nullptr, q(title), q(text));
}

bool QtPageEffects::ask_question(std::string_view title, std::string_view text) {
  QMessageBox box(QMessageBox::Information, q(title), q(text), QMessageBox::Yes | QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::expected<LaunchOutcome, std::string> QtPageEffects::launch_uri(const std::string& uri) {
  const QUrl url(q(uri), QUrl::StrictMode);
  if (!url.isValid()) return std::unexpected(url.errorString().toStdString());
  return QDesktopServices::openUrl(url) ? LaunchOutcome::Launched : LaunchOutcome::NothingLaunched;
}

std::expected<void, std::string> QtPageEffects::start_new_instance() {
  if (executable_.empty()) return std::unexpected(std::string("Could not get current exe"));
  const QString program = QString::fromStdU16String(executable_.u16string());
  if (!QProcess::startDetached(program, {})) return std::unexpected(std::string("Failed to start updated process"));
  return {};
}

void QtPageEffects::start_upload(UploadRequest request) { (void)request; }

void QtPageEffects::report_fault(std::string message, std::source_location location) {
  // The namespace is spelled out because the bare name would find this member, which would then
  // call itself without end.
  brightpass::report_fault(std::move(message), location);
}

}  // namespace brightpass
