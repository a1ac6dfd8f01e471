// Makes the enciphered variant of a file's bytes with the library's key.
#pragma once

#include <string>

std::string EncipherAvx(std::string bytes);
