/*
 * Turns a held exception into text by rethrowing it; error must not be null.
 */
#include "engine/ExceptionText.h"

namespace engine {

std::string ExceptionText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown exception";
}

}  // namespace engine
