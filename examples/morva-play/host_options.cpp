#include "host_options.h"

#include <cstdlib>

const char kHostUsage[] =
    "usage: morva-play [--headless] [--dump-frames DIR] [--every N] MOVIE.avi\n"
    "       morva-play --help | --version\n"
    "  --headless         no window, a progress line instead (also without a display)\n"
    "  --dump-frames DIR  write every Nth frame shown as DIR/frame-NNNNNN.ppm\n"
    "  --every N          N for --dump-frames (default 25)\n"
    "  --version          print the library's version\n"
    "  window keys: space pauses, left and right seek 5 s, 9 and 0 lower and raise\n"
    "  the volume, m mutes, f toggles fullscreen, q quits\n";

bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--help" || argument == "-h") {
      options->help = true;
    } else if (argument == "--version") {
      options->version = true;
    } else if (argument == "--headless") {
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
  if (options->movie.empty() && !options->help && !options->version) {
    *error = "no movie given";
    return false;
  }
  return true;
}
