// Writes the hostile movies of the tests into a folder, each behind the
// fuzz target's steering byte, as seeds for its corpus.
// Usage: write_hostile_seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "support/hostile_movies.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // Each movie once through a host's reader and once through the split read.
  const struct {
    const char* suffix;
    char steering;
  } readers[] = {{"", '\x1a'}, {"-split", '\x5a'}};
  for (const HostileMovie& movie : HostileMovies()) {
    for (const auto& reader : readers) {
      std::ofstream seed(std::string(argv[1]) + "/" + movie.name + reader.suffix, std::ios::binary);
      seed << reader.steering << movie.bytes;
      if (!seed) return 1;
    }
  }
  return 0;
}
