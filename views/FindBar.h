#pragma once
// Finding a day in the list window: Ctrl+F opens a find field over the
// bottom of the list; Enter or F3 finds the next row whose work date or any
// text of its record contains every word typed (letters in any case),
// Shift+F3 the previous one, both wrapping around the list. A word that
// names a day ("2026-11-19", "2026年11月19日", "11-19" for that day of any
// year) finds the rows of that work date. The row found becomes the
// selected and focused row as if it had been clicked, scrolled clear of the
// bar, while the keyboard stays in the field. Nothing found shows a brief
// hint in the bar; Esc closes it and gives the keyboard to the list.
#include <QFrame>
#include <QPalette>
#include <QString>
#include <QTimer>
#include <optional>
#include <vector>

namespace qs {

namespace ui {
class ReportList;
} // namespace ui

namespace Ui {
class FindBar;
} // namespace Ui

class FindBar : public QFrame {
    Q_OBJECT

public:
    // Lives on `window` (as its child) and finds in `list`.
    FindBar(QWidget* window, ui::ReportList* list);
    ~FindBar() override;

    void open();
    // True when a row was found and selected.
    bool findNext();
    bool findPrevious();

    QString hint() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Word;

    void placeAtBottom(bool bottom);
    void closeBar();
    bool find(int step);
    void keepClear(int row);
    bool covers(int row) const;
    bool rowMatches(int row, const std::vector<Word>& words);
    void loadRecordTexts();
    void showHint(const QString& text);

    Ui::FindBar* ui_;
    ui::ReportList* list_;
    QTimer hintTimer_;
    std::vector<QString> recordTexts_; // by record number: the record's texts
    bool textsStale_ = true;
    QPalette listPalette_; // the list's own, while the bar lends it another
};

} // namespace qs
