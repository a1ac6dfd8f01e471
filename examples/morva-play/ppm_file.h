// morva-play's frame dumps.
#pragma once

#include <string>

#include "host_picture.h"

// Writes `picture` as a binary PPM; false when the file cannot be written.
bool WritePpm(const std::string& path, const HostPicture& picture);
