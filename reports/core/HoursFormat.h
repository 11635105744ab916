#pragma once
// The texts of the hours report (UTF-8), made from its typed rows
// (reports/core/HoursRows.h): every view shows these cells and columns, and
// nothing else makes them. A column of a table is its title in the
// table's `…Columns()` and its cell in the table's `…Cells()`, both here.
#include <optional>
#include <string>
#include <vector>

#include "reports/core/HoursRows.h"
#include "reports/core/HoursText.h"

namespace qs::reports {

// What a cell holds, so that a view that keeps figures as figures (the
// workbook) writes its value and every other view its text.
enum class CellKind {
    Text,        // words, as typed or made here
    Date,        // value: the date
    Count,       // value: the count
    Hours,       // value: seconds, shown as hours with two decimals
    SignedHours, // value: seconds, shown with their sign ("+1.50")
    Clock,       // value: seconds from midnight of the work date
};

struct Cell {
    CellKind kind = CellKind::Text;
    std::string text; // as every view shows it
    // None when the text is no figure: "无法识别", several times side by
    // side ("08:00 / 13:00"), "—", an empty cell.
    std::optional<double> value;
};

std::vector<std::string> CellTexts(const std::vector<Cell>& cells);

// The hours HoursText shows, as a number: 30600 s -> 8.5, 1000 s -> 0.28.
double HoursFigure(int seconds);

// 上班日期 星期 类别 条数 上班时间 下班时间 工作时数 加班开始 加班结束 加班时数
// 与标准差 加班150% 加班200% 加班300% 请假 提示 工作备注
const std::vector<std::string>& DayColumns();
enum DayColumn {
    kDayDate,
    kDayWeekday,
    kDayKind,
    kDayRecords,
    kDayClockIn,
    kDayClockOut,
    kDayWork,
    kDayOvertimeStart,
    kDayOvertimeEnd,
    kDayOvertime,
    kDayDifference,
    kDayRate150,
    kDayRate200,
    kDayRate300,
    kDayLeave,
    kDayFlags,
    kDayNotes
};

// A readable day shows its times as read ("08:30", "次日06:00"); a day that
// cannot be read shows the texts as typed and "无法识别" for its hours.
// Several records of one date show their times side by side, separated by
// " / " ("—" for one not given), and their number. 类别 carries
// kHandMark when the user marked the kind by hand; 与标准差 is shown only
// on a working day worked; 加班时数 is the overtime span, the rates all the
// overtime; 提示 holds the day's flags (DayFlags). A date without records
// shows its date, kind and leave only.
std::vector<Cell> DayCells(const DayRow& row);

// The mark of a kind set by hand ("法定节假日*"), and the note under a table
// that shows it.
inline constexpr const char* kHandMark = "*";
std::string HandMarkNote();
// Whether any row's kind is marked by hand (the table then needs the note).
bool AnyHandMarked(const std::vector<DayRow>& rows);

// 周 日期 类别 出勤天数 工作时数 加班时数 加班150% 加班200% 加班300% 与标准差
// 平均上班 平均下班 无法识别; the caption is "2026年第10周" for a week, "合计"
// for the whole range; 类别 the days worked by kind ("工作日5天、周末1天").
const std::vector<std::string>& PeriodColumns();
std::vector<Cell> PeriodCells(const PeriodRow& row);

// 类别 日数 出勤天数 工作时数 加班时数 与标准差 无法识别 加班150% 加班200% 加班300%;
// 与标准差 is empty for a kind that is not a working day.
const std::vector<std::string>& KindColumns();
std::vector<Cell> KindCells(const KindRow& row);

// The months of a range, one row each: 月份 加班150% 加班200% 加班300% 提示,
// for instance "2026年3月" "30.00" "8.00" "0.00" "超过36小时" (提示 is empty
// for a month within the cap).
const std::vector<std::string>& MonthRateColumns();
std::vector<Cell> MonthRateCells(const MonthOvertime& month);

// Why a record's hours cannot be read, for instance
// "上班时间无法识别：“8点多”"; empty for a readable record.
std::string ProblemText(const RecordHours& hours, const TimeTexts& texts);

// What a readable record's reading leaves to be checked: an end read
// otherwise than as written ("下班 5:30 按 17:30 计") and a span over 12
// hours ("从上班到下班超过12小时，请核对"); empty for a record that cannot
// be read.
std::vector<std::string> ReadingNotes(const RecordHours& hours, const TimeTexts& texts);

// The whole range in one sentence: "出勤5天，工作41.00小时，加班12.00小时，
// 与标准差+3.00小时，平均上班08:36，平均下班18:12；1天无法识别"; 加班 is all
// the overtime, at every rate (RatesText gives the split).
std::string SummaryText(const PeriodTotal& total);

// The flags of a day, as the reports show them: why a record cannot be read
// ("上班时间无法识别：“8点多”"), the notes of its reading (ReadingNotes),
// "加班超过3小时" on a working day over the cap, a 调休 past what there
// is (InLieuWarningText), and "事后录入" / "事后修改" once each when a
// record of the day was entered or changed after its day
// (reports/core/EnteredLate.h).
std::vector<std::string> DayFlags(const DayRow& row);
std::vector<std::string> DayFlags(const DayTotal& day, const std::vector<WorkDay>& records);

// "2026年3月加班超过36小时" for each month over the cap, then
// "2027 年的节假日安排尚未载入" for each year of the range without one.
std::vector<std::string> RangeFlags(const HoursReport& report);

// The overtime at each rate, saying which is paid and which is taken as
// time off: "加班按倍率：150% 10.00小时，200% 9.00小时，300% 5.00小时" when
// rest-day work is paid, else "加班按倍率：150% 10.00小时，300% 5.00小时；
// 休息日加班 9.00小时（转调休）" (the rest-day part only when there is some).
std::string RatesText(const PeriodTotal& total, bool restDayWorkPaid = true);

// "2026年3月6日调休 2.5 小时，当天已工作 8.00 小时，超过标准工时 8.0 小时",
// "2026年3月9日调休后余额 -2.0 小时，超出余额", or both in one.
std::string InLieuWarningText(const InLieuWarning& warning);

// The balance line: "调休余额 12.5 小时　2026 年年假已休 1.5 天，共 5 天", then
// each 调休 past what there is ("；调休超出：…").
std::string LeaveSummaryText(const LeaveTotals& leave);

} // namespace qs::reports
