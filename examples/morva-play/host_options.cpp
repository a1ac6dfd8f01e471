#include "host_options.h"

#include <cstdlib>

const char kHostUsage[] =
    "usage: morva-play [--headless] [--dump-frames DIR] [--every N] MOVIE.avi\n"
    "  window keys: space pauses, left and right seek 5 s, q quits\n";

bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--headless") {
      options->headless = true;
    } else if (argument == "--dump-frames" && hasValue) {
      options->dumpDirectory = argv[++i];
    } else if (argument == "--every" && hasValue) {
      options->dumpEvery = std::atoi(argv[++i]);
      if (options->dumpEvery < 1) {
        *error = "--every needs a number of 1 or more";
        return false;
      }
    } else if (!argument.empty() && argument[0] != '-' && options->movie.empty()) {
      options->movie = argument;
    } else {
      *error = "unexpected argument: " + argument;
      return false;
    }
  }
  if (options->movie.empty()) {
    *error = "no movie given";
    return false;
  }
  return true;
}
