#pragma once

#include <exception>
#include <string>

namespace engine {

// What a caught exception says, for the log line that reports it.
std::string ExceptionText(std::exception_ptr error);

}  // namespace engine
