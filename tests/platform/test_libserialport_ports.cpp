#include "platform/libserialport_ports.hpp"

#include <gtest/gtest.h>

#include "fake_ports.hpp"
#include "functions/leonardo/upload.hpp"

namespace brightpass {
namespace {

#ifdef _WIN32
const std::string MISSING_PORT = "COM250";
#else
const std::string MISSING_PORT = "/dev/ttyBrightpassMissing";
#endif

TEST(LibserialportOpener, RefusesAPortThatDoesNotExist) {
  LibserialportOpener opener;
  const auto opened = opener.open(MISSING_PORT);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), "No such serial port");
}

TEST(LibserialportOpener, MissingPortEndsTheWriteBeforeAnyWait) {
  LibserialportOpener opener;
  testing::RecordedSleeps sleeps;
  const auto written = write_configuration(opener, MISSING_PORT, "line\n", sleeps.sleeper());
  EXPECT_EQ(written, std::unexpected(std::string("Error opening serial port: No such serial port")));
  EXPECT_TRUE(sleeps.waits.empty());
}

TEST(LibserialportLister, ListsThisMachinesPorts) {
  LibserialportLister lister;
  const auto ports = lister.list_ports();
  ASSERT_TRUE(ports.has_value()) << ports.error();
  for (const PortInfo& port : *ports) {
    EXPECT_FALSE(port.name.empty());
    if (port.kind != PortKind::Usb) {
      EXPECT_EQ(port.product_description, std::nullopt) << port.name;
    }
  }
}

}  // namespace
}  // namespace brightpass
