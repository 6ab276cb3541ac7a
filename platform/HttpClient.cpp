/*
 * Gives the abstract HTTP client's virtual destructor its out-of-line definition.
 */
#include "platform/HttpClient.h"

namespace platform {

HttpClient::~HttpClient() = default;

}  // namespace platform
