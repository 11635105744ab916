#pragma once
// The rules a field list must meet before a record file is made from it.
#include <vector>

#include "store/FieldTypes.h"

namespace qs {

inline constexpr int kMinTextWidth = 1;
inline constexpr int kMaxTextWidth = 1024;

// The fields before the first one with an empty name.
std::vector<FieldDefinition> UsedFields(const std::vector<FieldDefinition>& fields);

// 0 when the used fields make a valid record, else the code of the first
// fault: no fields (-16); then field by field a bad name (-18), type (-17)
// or text width (-19); finally two names equal without regard to case (-20).
int CheckFieldList(const std::vector<FieldDefinition>& used);

} // namespace qs
