#include "support/stderr_capture.h"

#include <unistd.h>

StandardErrorCapture::StandardErrorCapture() : file_(std::tmpfile()) {
  if (file_ == nullptr) return;
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  dup2(fileno(file_), STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture() {
  Stop();
  if (file_ != nullptr) std::fclose(file_);
}

std::string StandardErrorCapture::Stop() {
  if (saved_ >= 0) {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::string written;
  if (file_ == nullptr) return "no capture";
  std::rewind(file_);
  for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) written.push_back(static_cast<char>(c));
  return written;
}
