/*
 * Checks a field list before a record file is made from it. UsedFields cuts the list at its first
 * empty name, and CheckFieldList returns the code of the first rule the used fields break.
 */
#include "store/FieldList.h"

#include <algorithm>
#include <set>
#include <string>

#include "store/NameRule.h"
#include "store/StoreErrors.h"

namespace qs {
namespace {

bool isKnownType(FieldType type) {
    return type == FieldType::Text || type == FieldType::DateTime || type == FieldType::Integer;
}

int checkField(const FieldDefinition& field) {
    if (!IsValidName(field.name)) return err::kBadFieldName;
    if (!isKnownType(field.type)) return err::kBadFieldType;
    // Width is checked only for text fields; other types pass whatever width they carry.
    if (field.type == FieldType::Text && (field.width < kMinTextWidth || field.width > kMaxTextWidth))
        return err::kBadFieldSize;
    return err::kNone;
}

} // namespace

std::vector<FieldDefinition> UsedFields(const std::vector<FieldDefinition>& fields) {
    // An empty name ends the list even when named fields follow it.
    auto end = std::find_if(fields.begin(), fields.end(), [](const FieldDefinition& f) { return f.name.empty(); });
    return {fields.begin(), end};
}

int CheckFieldList(const std::vector<FieldDefinition>& used) {
    if (used.empty()) return err::kNoFields;
    for (const FieldDefinition& field : used)
        if (int code = checkField(field)) return code;
    std::set<std::string> seen;
    for (const FieldDefinition& field : used)
        if (!seen.insert(FoldCase(field.name)).second) return err::kDuplicateField;
    return err::kNone;
}

} // namespace qs
