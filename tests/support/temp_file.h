// A file in the temporary folder that is removed when the test ends.
#pragma once

#include <string>

class TempFile {
 public:
  explicit TempFile(const std::string& contents, const std::string& suffix = "");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
