/*
 * Upper-cases only an ASCII first letter, so empty or already capitalised names pass unchanged.
 */
#include "data/FieldBinder.h"

std::string KeyOf(std::string_view fieldName) {
    if (fieldName == "id") return "ID";
    std::string key(fieldName);
    if (!key.empty() && key.front() >= 'a' && key.front() <= 'z') key.front() = static_cast<char>(key.front() - 'a' + 'A');
    return key;
}
