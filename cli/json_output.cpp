/*
 * Serializes JSON compactly: indent -1 keeps it on one line, and valid non-ASCII text stays
 * unescaped.
 */
#include "json_output.h"

namespace velmora {

std::string JsonText(const JsonObject& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace velmora
