#pragma once
// The work days the export benchmarks write: texts filled as people fill
// them, times that read, a company and address, and notes of a line or two.
#include <string>

#include "store/Gbk.h"
#include "store/RecordStore.h"

namespace qs::bench {

// Day `n`, from 1 January 2000 on, its texts in GBK as the store keeps them.
inline FieldValues ExportedWorkDay(int n) {
    const auto text = [](const std::string& utf8) { return FieldValue::OfText(Gbk(utf8)); };
    const DateTime day = MakeDateTime(2000, 1, 1) + n;
    std::string notes = "整理文档，开会讨论第" + std::to_string(n) + "号订单，\"检修\"二号车床";
    if (n % 3 == 0) notes += "\n下午培训新员工，整理仓库，核对账目";
    return {text("张三丰"),
            text("青松机械制造有限公司"),
            text("江苏省南京市江宁区科学园青松路" + std::to_string(n % 300) + "号"),
            FieldValue::OfDateTime(MakeDateTime(1998, 3, 1)),
            FieldValue::OfDateTime(day),
            text("08:30"),
            text("17:30"),
            text(n % 4 ? "" : "18:00"),
            text(n % 4 ? "" : "20:30"),
            text(notes),
            FieldValue::OfDateTime(day + 0.75)};
}

} // namespace qs::bench
