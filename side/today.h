// The "Today" viewer: the day's holiday and solar term and the month's holidays and terms from the
// program's own calendar; the day's history and births, the month's events and the flower of the day from
// the tables of the separately distributed "Today" program, when the user has them (their lines come
// first); and the era (元号) of a chosen entry's year. The File menu's "今日(&T)..." opens it with or
// without the tables; a drop on the card's season picture opens it over the tables, and the first time
// the user names their directory.
#pragma once

#include "data/addressbook.h"
#include "side/core/todaytables.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <optional>

namespace kb {

class MainWindow;

// The viewer window (form today). Modeless; "終了" closes and deletes it.
class TodayWindow : public QWidget {
    Q_OBJECT
  public:
    // tabledir: the tables' directory, ending in the separator, or empty for the calendar alone;
    // shippedEras: the era table to use when that directory has none (may be empty).
    TodayWindow(QWidget* owner, const Seams& seams, QString tabledir, QString shippedEras);

    // The window's load: the title with the date, then the history, the month's events, the flower and
    // the era table, in that order whatever happens in the earlier steps; then the calendar's lines after
    // those of the tables.
    void load();

    // The era of the shown entry's year into the gengo label; a beep when there is no era table or no
    // entry is shown.
    void convertEra();
    bool eraready() const { return eras_.has_value(); }

    // The designed size, in twips.
    static constexpr int kWidth = 6945, kHeight = 5760;

    // Controls, by the names of the designed form.
    QLabel* title = nullptr;
    QListWidget* histlist = nullptr;
    QListWidget* birthlist = nullptr;
    QPlainTextEdit* showbox = nullptr;
    QLabel* gengo = nullptr;
    QPushButton* exittoday = nullptr;
    QPlainTextEdit* eventbox = nullptr;
    QLabel* label2 = nullptr;
    QLabel* flower = nullptr;
    QLabel* picture1 = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showEntry(QListWidgetItem* item);
    void loadHistory(const QString& mm, const QString& dd);
    void loadEvents(const QString& mm);
    void loadFlower(const QString& mm, const QString& dd);
    void loadEras();
    void loadCalendar(const QDate& today);
    // The table called name in the tables' directory (any case), or empty.
    QString table(const QString& name) const;

    Seams seams_;
    QString tabledir_;
    QString shippedEras_;
    std::optional<today::EraTable> eras_;
    // A table held a line too long to show (told once, when the window has been filled).
    bool cut_ = false;
};

// Opens the viewer from the menu or on a drop on the season picture.
class TodayViewer {
  public:
    // tabledir is the stored tables' directory (option 2 of the settings), changed here when the user
    // names one; a relative directory is taken from programDir.
    TodayViewer(MainWindow& win, AddressBook& ab, QString& tabledir, QString programDir);

    // Asks for the directory when none is stored (or the stored one lacked this month's history table at
    // the last try), checks for the history table and shows the viewer; a viewer already open is brought
    // to the front.
    void start();
    // The menu command: the viewer over the stored directory when it holds this month's history table,
    // else over the calendar alone; nothing is asked. A viewer already open is brought to the front.
    void open();

    TodayWindow* window() const { return window_; }

    static QString prompt();

  private:
    bool askDirectory();
    QString absoluteDir() const;
    QDate today() const;
    // The month's history table in dir, or empty.
    QString historyTable(const QString& dir) const;
    bool raiseOpen();
    // Makes, places and fills the window over dir (empty: the calendar alone).
    void showOver(const QString& dir);

    MainWindow& win_;
    AddressBook& ab_;
    QString& tabledir_;
    QString programDir_;
    bool askAgain_ = false;
    QPointer<TodayWindow> window_;
};

}  // namespace kb
