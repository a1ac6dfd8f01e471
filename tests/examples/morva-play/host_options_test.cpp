#include "host_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
  std::vector<const char*> arguments;
  bool accepted;
  bool help;
  bool version;
  const char* movie;
};

TEST(HostOptions, CommandLines) {
  const Case cases[] = {
      {{"--help"}, true, true, false, ""},
      {{"-h"}, true, true, false, ""},
      {{"--version"}, true, false, true, ""},
      {{"--headless", "a.avi"}, true, false, false, "a.avi"},
      {{}, false, false, false, ""},
      {{"a.avi", "b.avi"}, false, false, false, "a.avi"},
      {{"--every", "0", "a.avi"}, false, false, false, ""},
      {{"--bogus", "a.avi"}, false, false, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("morva-play")};
    for (const char* argument : c.arguments) argv.push_back(const_cast<char*>(argument));
    HostOptions options;
    std::string error;
    const std::string line = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(ParseHostOptions(static_cast<int>(argv.size()), argv.data(), &options, &error), c.accepted) << line;
    EXPECT_EQ(error.empty(), c.accepted) << line;
    if (!c.accepted) continue;
    EXPECT_EQ(options.help, c.help) << line;
    EXPECT_EQ(options.version, c.version) << line;
    EXPECT_EQ(options.movie, c.movie) << line;
  }
}

}  // namespace
