// The command line of morva-play.
#pragma once

#include <string>

struct HostOptions {
  std::string movie;
  std::string dumpDirectory;  // empty: no frames are written
  int dumpEvery = 25;
  bool headless = false;  // also chosen when no display is available
  bool help = false;
  bool version = false;
};

// False (with `error` set) for a command line that cannot be served. A
// movie is needed unless --help or --version is given.
bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error);
extern const char kHostUsage[];
