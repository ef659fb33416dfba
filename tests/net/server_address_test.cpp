/*
 * Checks ServerAddressProblem against a table of URLs under two scheme policies, and checks the
 * two trailing-slash helpers. An empty string from ServerAddressProblem means the address is
 * usable. Any other string is the reason it was refused, and the test prints that reason when an
 * expectation fails. Each table row holds both verdicts, so every URL is checked under
 * kHttpOrHttps and kHttpOnly together.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/server_address.h"

namespace lt {
namespace {

// One row per URL, with the verdict expected under each policy. In the table only the https row
// differs between the two.
struct AddressCase {
  std::string url;
  bool usable_as_draw_service;   // http or https allowed
  bool usable_as_announcement;   // plain http only
};

class ServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressTest, AcceptsOnlyUsableBaseAddresses) {
  const AddressCase& c = GetParam();
  const std::string draw = ServerAddressProblem(c.url, AddressSchemes::kHttpOrHttps);
  const std::string announcement = ServerAddressProblem(c.url, AddressSchemes::kHttpOnly);
  // Comparing empty() with the flag checks only the verdict. The wording of the reason is tested
  // separately below.
  EXPECT_EQ(draw.empty(), c.usable_as_draw_service) << c.url << ": " << draw;
  EXPECT_EQ(announcement.empty(), c.usable_as_announcement) << c.url << ": " << announcement;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServerAddressTest,
    ::testing::Values(
        AddressCase{"http://127.0.0.1:18080", true, true},
        AddressCase{"http://127.0.0.1:18080/main/", true, true},
        AddressCase{"HTTP://Draws.Example.com", true, true},
        AddressCase{"https://draws.example.com/", true, false},
        AddressCase{"http://[::1]:8080/", true, true},
        AddressCase{"http://host:65535", true, true},
        AddressCase{"http://\xe5\xbd\xa9.example/", true, true},  // a non-ASCII host is left to the resolver
        // not http or https
        AddressCase{"ftp://draws.example.com", false, false},
        AddressCase{"draws.example.com", false, false},
        AddressCase{"http:/draws.example.com", false, false},
        AddressCase{"", false, false},
        // no host
        AddressCase{"http://", false, false},
        AddressCase{"http:///api", false, false},
        AddressCase{"https://:8080/", false, false},
        AddressCase{"http://[]:80", false, false},
        AddressCase{"http://[::1", false, false},
        // control characters and blanks, wherever they stand
        AddressCase{"http://host\n", false, false},
        AddressCase{std::string("http://ho\0st", 12), false, false},
        AddressCase{"http://host/\x7f", false, false},
        AddressCase{"\thttp://host", false, false},
        AddressCase{"http://ho st", false, false},
        // bad ports
        AddressCase{"http://host:", false, false},
        AddressCase{"http://host:0", false, false},
        AddressCase{"http://host:65536", false, false},
        AddressCase{"http://host:8o", false, false},
        AddressCase{"http://host:999999999999", false, false},
        // parts a base address cannot carry
        AddressCase{"http://user@host", false, false},
        AddressCase{"http://host/?a=1", false, false},
        AddressCase{"http://host/#top", false, false},
        AddressCase{"http://[::1]x/", false, false}));

// Only a key word is looked for in each reason. The messages may be reworded, as long as they
// still name the scheme, the host or the control character.
TEST(ServerAddressTest, ProblemNamesTheFault) {
  EXPECT_NE(ServerAddressProblem("ftp://h", AddressSchemes::kHttpOrHttps).find("http"), std::string::npos);
  EXPECT_NE(ServerAddressProblem("http://", AddressSchemes::kHttpOrHttps).find("host"), std::string::npos);
  EXPECT_NE(ServerAddressProblem("http://h\r", AddressSchemes::kHttpOrHttps).find("control"),
            std::string::npos);
}

// WithoutTrailingSlash removes every trailing slash, not just one, and leaves a path that has none
// as it was. WithTrailingSlash ends the result in exactly one slash, collapsing a doubled one.
TEST(ServerAddressTest, TrailingSlashForms) {
  EXPECT_EQ(WithoutTrailingSlash("http://h:1/"), "http://h:1");
  EXPECT_EQ(WithoutTrailingSlash("http://h:1//"), "http://h:1");
  EXPECT_EQ(WithoutTrailingSlash("http://h/a"), "http://h/a");
  EXPECT_EQ(WithTrailingSlash("http://h/main"), "http://h/main/");
  EXPECT_EQ(WithTrailingSlash("http://h/main/"), "http://h/main/");
  EXPECT_EQ(WithTrailingSlash("http://h/main//"), "http://h/main/");
}

}  // namespace
}  // namespace lt
