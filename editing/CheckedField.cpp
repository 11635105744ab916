/*
 * Every reader gets its value through ReadCheckedField, which compares the stored kind with the
 * expected one; the text and date readers then turn the stored GBK bytes into a QString.
 */
#include "editing/CheckedField.h"

#include "ui/GbkText.h"
#include "ui/ProgramEnd.h"

namespace qs {

std::optional<FieldValue> ReadCheckedField(RecordStore& store, const std::string& field, ValueKind kind) {
    FieldValue value = store.ReadField(field);
    if (value.kind == kind) return value;
    ui::FatalStop();
    return std::nullopt;
}

std::optional<QString> ReadCheckedText(RecordStore& store, const std::string& field) {
    const auto value = ReadCheckedField(store, field, ValueKind::Text);
    if (!value) return std::nullopt;
    return ui::FromGbk(value->text);
}

std::optional<QString> ReadCheckedDateText(RecordStore& store, const std::string& field) {
    const auto value = ReadCheckedField(store, field, ValueKind::DateTime);
    if (!value) return std::nullopt;
    // The date is first made into GBK date text, then converted like a text field.
    return ui::FromGbk(DateTimeToText(value->dateTime));
}

} // namespace qs
