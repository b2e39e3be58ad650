/*
 * Lets a test play the operator on the main window's list: the dialogs and the media probe are
 * callbacks that answer from fields set beforehand and keep what they were given. A test makes the
 * window, loads a list, sets the answers, triggers a command and then reads the list and the
 * records. The second fixture adds a drop built from plain Qt events.
 */
#pragma once

#include "MainFormRig.h"
#include "base/DayTime.h"
#include "playlist/ScriptedProbe.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/TableModels.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <deque>
#include <optional>

// The operator's commands on the rows, with the dialogs answered by the test: the clip dialog
// by EditClip, the file dialog by ChooseFiles, the media probe by file name.
class ListEditingTest : public MainFormTest
{
protected:
    static constexpr qint64 ClipMSecs = 7000;

    void Configure(TMainForm::TOptions &options) override
    {
        // Called on worker threads, so it reads just the atomic Slow, the file name and a
        // constant. The other fields are unguarded and must stay out of here.
        FileProbe.Answer = [this](const QString &fileName) {
            if (Slow)
                QThread::msleep(100);
            TProbeResult result;
            result.Verdict = fileName.contains(QLatin1String("bad")) ? TProbeVerdict::Fail
                                                                     : TProbeVerdict::Ok;
            result.DurationMSecs = ClipMSecs;
            return result;
        };
        options.Probe = &FileProbe;
        Operator.OnChooseFiles = [this](const TFileChoice &choice) {
            FileChoices.push_back(choice);
            QStringList chosen;
            // Each call takes the next queued choice; with none left it returns an empty list, as
            // a cancelled dialog does.
            if (!ChosenFiles.empty()) {
                chosen = ChosenFiles.front();
                ChosenFiles.pop_front();
            }
            return chosen;
        };
        Operator.OnEditClip = [this](TClip &params, TFileCheck *measured) {
            // Noted before the answer is looked at, so a cancelled dialog leaves its opening
            // values too.
            DialogGot.push_back(params);
            if (!ClipAnswer)
                return false;
            params = *ClipAnswer;
            // The caller may pass no place for the measured length. It is a fraction of a day,
            // hence the division.
            if (measured)
                *measured = {TFileVerdict::Playable, double(ClipMSecs) / DayTime::MSecsPerDay};
            return true;
        };
    }

    // An empty file in the test's folder: the probe is a stand-in.
    QString File(const QString &name)
    {
        const QString path = Dir.filePath(name);
        QFile(path).open(QIODevice::WriteOnly);
        return path;
    }

    // A failed assertion in here leaves this helper alone, and the test goes on.
    void Load(const QStringList &names)
    {
        std::vector<TItem> items;
        for (const QString &name : names)
            items.push_back({name});
        ASSERT_TRUE(Form->Document().LoadPlayList(PlayList(QStringLiteral("list.apl"), items)));
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (int row = 0; row < Show.FileList().Count(); ++row)
            captions << Show.FileList().At(row).Caption;
        return captions;
    }
    QString CurrentCaption() const
    {
        const TClipList &files = Show.FileList();
        // Records count from 1 and rows from 0, so record 0 gives row -1 and an empty caption.
        const int row = FileRecNo() - 1;
        return row >= 0 && row < files.Count() ? files.At(row).Caption : QString();
    }

    // Goes through the selection model, which leaves the current row where it was.
    void SelectRows(const std::vector<int> &rows)
    {
        TDataGrid &grid = Form->FileGrid();
        grid.clearSelection();
        for (const int row : rows)
            grid.selectionModel()->select(Form->FileModel().index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QPoint CellCentre(int row, int column) const
    {
        return Form->FileGrid().visualRect(Form->FileModel().index(row, column)).center();
    }

    std::deque<QStringList> ChosenFiles;
    std::vector<TFileChoice> FileChoices;
    std::optional<TClip> ClipAnswer;
    std::vector<TClip> DialogGot;
    // Every probe takes a tenth of a second.
    std::atomic<bool> Slow = false;
    // The window's probe for the files it checks, on worker threads.
    TScriptedProbe FileProbe;
    // Optional, because the spy needs a window's model: it is set once the window is made and
    // reset before that window goes.
    std::optional<QSignalSpy> Rebuilt;
};

// Moves through the grid's drop, as the window system delivers it.
class ListMoveTest : public ListEditingTest
{
protected:
    // Drops the selected rows on the middle of the given row and tells whether the grid took them.
    // The events hold a bare pointer to the data, so it has to outlive all three.
    bool Drop(int row)
    {
        TDataGrid &grid = Form->FileGrid();
        const std::unique_ptr<QMimeData> data(grid.CreateRowDragData());
        QWidget *viewport = grid.viewport();
        const QPoint at = CellCentre(row, TFileListModel::Caption);
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }

    static QStringList Numbers(int count)
    {
        QStringList names;
        for (int i = 1; i <= count; ++i)
            names << QString::number(i);
        return names;
    }
};
